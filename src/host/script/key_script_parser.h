// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts: a text of key tokens, waits and snapshots that stands in for the keyboard in
// headless runs, read from a view of the whole script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/process/start_result.h"
#include "pc/machine.h"

namespace keldrav {

struct ScriptEvent {
  enum class Kind { Press, Wait, Snap };
  Kind kind = Kind::Press;
  KeyPress press;         // Press
  unsigned count = 0;     // Wait: key checks that must find nothing
  std::string_view name;  // Snap: the snapshot's name, a plain file name in the script
};

// The longest snapshot name, and the longest word token (anything longer is no key and no name).
inline constexpr std::size_t kLongestSnapshotName = 200;
inline constexpr std::size_t kLongestWord = 256;
// A script longer than this is refused: an endless stream of text is not a script.
inline constexpr std::size_t kLongestScript = std::size_t{1} << 30;

// The tokens of a script, one event at a time. A copy goes on from where the original stood.
class KeyScriptParser {
 public:
  // The script and origin must outlive the parser. origin, when not empty, begins each
  // problem line: the script's file name.
  explicit KeyScriptParser(std::string_view script, std::string_view origin = {});

  // The next event, valid until the next call; null at the end of the script and at the first
  // problem, which problem() then gives (the same problem at every later call).
  const ScriptEvent* next();
  const std::optional<StartError>& problem() const { return problem_; }

  // Skips the printable characters that come next in a quoted text, each a press: their count.
  std::size_t skipTypedRun();
  // The bytes read so far.
  std::size_t offset() const { return at_; }

 private:
  bool fail(const std::string& what);  // a problem at the current line
  bool skippedSpace();
  bool quotedCharacter();
  bool word(std::string_view& out);
  bool wordEvent();
  bool argument(std::string_view token, std::string_view& out);

  std::string_view script_;
  std::string_view origin_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;  // the script's bytes up to its longest
  int line_ = 1;
  bool inQuote_ = false;
  bool numLock_ = true;
  std::optional<StartError> problem_;
  ScriptEvent event_;
};

// The events of a whole script, which their names are views into; or one line naming what
// does not parse.
StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script);

}  // namespace keldrav
