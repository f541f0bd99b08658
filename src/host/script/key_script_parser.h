// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts: a text of key tokens, waits and snapshots that stands in for the keyboard in
// headless runs. A script is read as a stream, a piece at a time, so its memory does not grow
// with its length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/process/start_result.h"
#include "pc/machine.h"

namespace keldrav {

struct WordName;

struct ScriptEvent {
  enum class Kind { Press, Wait, Snap };
  Kind kind = Kind::Press;
  KeyPress press;      // Press
  unsigned count = 0;  // Wait: key checks that must find nothing
  std::string name;    // Snap: the snapshot's name, a plain file name
};

// The longest snapshot name, and the longest word token: anything longer is no key and no
// name, and ends an endless or binary input at once.
inline constexpr std::size_t kLongestSnapshotName = 200;
inline constexpr std::size_t kLongestWord = 256;
// A script longer than this is refused: an endless stream of text is not a script.
inline constexpr std::uint64_t kLongestScript = std::uint64_t{1} << 30;

// The next piece of a script's bytes, valid until the next call: empty at the end, or an
// error line when the bytes cannot be read.
using ScriptPieces = std::function<StartResult<std::string_view>()>;

// The pieces of a script held in memory, from an offset on: the rest in one piece.
ScriptPieces textPieces(std::string_view text, std::uint64_t from = 0);

// Where a reading of a script stands between two events: enough for another reading to go on
// from there.
struct ScriptPlace {
  std::uint64_t offset = 0;  // the bytes before it
  int line = 1;
  bool afterCarriageReturn = false;  // a line feed here ends no new line (CR LF)
  bool inQuote = false;              // inside a quoted text, between its characters
  bool numLock = true;               // on at start
};

// The length of a script's bytes and a digest of them, to tell whether two readings found the
// same bytes.
class ScriptFingerprint {
 public:
  void add(std::string_view bytes);
  std::uint64_t length() const { return length_; }
  friend bool operator==(const ScriptFingerprint&, const ScriptFingerprint&) = default;

 private:
  std::uint64_t length_ = 0;
  std::array<std::uint64_t, 4> digests_{};  // of the words at each place among four
  std::uint64_t pending_ = 0;               // the bytes of the last word, until it is whole
};

// The line of a script that changed since it was checked: it is refused, not played as it now
// is.
StartError scriptChanged(const std::string& origin);

// The tokens of a script, one event at a time.
class KeyScriptParser {
 public:
  // origin, when given, begins each problem line: the script's file name. from: where an
  // earlier reading stood, when this one goes on from there.
  explicit KeyScriptParser(ScriptPieces pieces, std::string origin = {}, ScriptPlace from = {});

  // The bytes must be those another reading found: a reading that goes past them or ends with
  // other bytes fails, as a script that changed since it was checked.
  void expect(const ScriptFingerprint& checked) { expected_ = checked; }

  // The next event, valid until the next call; null at the end of the script and at the first
  // problem, which problem() then gives (the same problem at every later call).
  const ScriptEvent* next();
  const std::optional<StartError>& problem() const { return problem_; }

  // The presses of the printable characters that come next in a quoted text, as many as fit
  // and the piece at hand holds, put into `into` at once; 0 when no such character comes next
  // (next() then gives the event that does). skipTypedRun counts them without keeping them.
  std::size_t typedRun(std::span<KeyPress> into) { return inQuote_ ? textRun(into) : 0; }
  std::size_t skipTypedRun() { return inQuote_ ? skipTextRun() : 0; }

  // Where the reading stands: before the event that next() gives.
  ScriptPlace place() const;
  // The bytes read so far.
  const ScriptFingerprint& fingerprint() const { return fingerprint_; }

 private:
  std::size_t textRun(std::span<KeyPress> into);
  std::size_t skipTextRun();
  bool refill();  // false at the end of the script and at a problem
  StartError scriptError(const std::string& what) const;  // a line naming the script
  bool fail(const std::string& what);                     // a problem at the current line
  bool skippedSpace();
  void skipBlanks();
  void skipComment();
  bool quotedCharacter();
  bool word(std::string_view& out);
  bool cutWord(std::string_view& out);
  bool namedWord(std::string_view& out, WordName& name);
  bool wordEvent();
  bool argument(std::string_view token, std::string_view& out);

  ScriptPieces pieces_;
  std::string origin_;
  const char* pieceStart_ = nullptr;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t pieceOffset_ = 0;  // the bytes before the current piece
  ScriptFingerprint fingerprint_;
  std::optional<ScriptFingerprint> expected_;
  bool ended_ = false;
  std::optional<StartError> problem_;
  int line_ = 1;
  bool afterCarriageReturn_ = false;
  bool inQuote_ = false;
  bool numLock_ = true;
  ScriptEvent event_;
  // A word cut by the end of a piece, put together here.
  std::array<char, kLongestWord> wordBytes_{};
};

// What the check of a whole script before it is used finds, besides that it parses.
struct CheckedScript {
  ScriptFingerprint fingerprint;
  // The most presses that arrive together ahead of a snapshot, with no wait between.
  std::uint64_t mostPressesBeforeASnapshot = 0;
};

// Reads a script to its end: what the check finds, or the script's first problem.
StartResult<CheckedScript> checkKeyScript(KeyScriptParser& parser);

// The events of a whole script, or one line naming what does not parse: from memory, or from
// its pieces as they come.
StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script);
StartResult<std::vector<ScriptEvent>> parseKeyScript(ScriptPieces pieces);

}  // namespace keldrav
