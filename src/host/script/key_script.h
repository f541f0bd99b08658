// Key scripts: a text file of key tokens, waits and snapshots that stands in for the keyboard
// in headless runs. A script is read as a stream, a buffer at a time, so its memory does not
// grow with its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/process/start_result.h"
#include "pc/machine.h"

namespace keldrav {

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

// Where a script's bytes come from: fills the span and gives the count, 0 at the end, or an
// error line when the bytes cannot be read.
using ScriptRead = std::function<StartResult<std::size_t>(std::span<char>)>;

// The tokens of a script, one event at a time.
class KeyScriptParser {
 public:
  // origin, when given, begins each problem line: the script's file name.
  explicit KeyScriptParser(ScriptRead read, std::string origin = {});

  // The next event; nothing at the end of the script; or one line naming the first problem
  // with its line number. After a problem it gives the same problem again.
  StartResult<std::optional<ScriptEvent>> next();

 private:
  int peek();  // the next byte, or -1 at the end of the script
  void skip();
  StartResult<std::optional<ScriptEvent>> fail(const std::string& what);
  StartResult<std::optional<ScriptEvent>> quotedCharacter();
  StartResult<std::optional<ScriptEvent>> word();
  StartResult<std::string> argument(std::string_view token);

  ScriptRead read_;
  std::string origin_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::uint64_t total_ = 0;  // bytes read so far
  bool ended_ = false;
  std::optional<StartError> problem_;
  int line_ = 1;
  bool inQuote_ = false;  // inside a quoted text, between its characters
  bool numLock_ = true;   // on at start
};

// The events of a whole script in memory, or one line naming what does not parse.
StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script);

// A script in a file, a pipe or any other readable stream. It is checked whole on opening,
// so that a problem anywhere is found before anything starts, and then read again as it is
// played, by as many readings as the keyboard needs. A stream that cannot be read twice is
// kept on the way in an unnamed temporary file.
class KeyScriptFile {
 public:
  static StartResult<std::unique_ptr<KeyScriptFile>> open(const std::string& path);
  ~KeyScriptFile();
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  // A new reading of the script from its start. A file changed since it was checked can give
  // a problem on the way.
  std::unique_ptr<KeyScriptParser> read() const;

 private:
  KeyScriptFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_;
};

}  // namespace keldrav
