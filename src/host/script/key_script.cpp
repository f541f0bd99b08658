// The key script's tokens and the key presses they stand for, as the PC keyboard service
// gives them (character code and set-1 scan code).
#include "host/script/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "pc/code_page_437.h"
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

// Turns key script bytes into press, wait and snap events, and keeps a checked script open to be
// played. next() leads: it gives quoted text to quotedCharacter() and other words to word(), which
// finds keys through pressOf(). Both take their bytes through peek() and skip(), so they share the
// buffer, the line number and the first problem. open() runs one parser over the whole source,
// copying it when it is no regular file, and read() then builds a fresh parser on the descriptor
// that was kept.
struct NamedKey {
  std::string_view name;
  KeyPlace place;
  Modifiers held;
};

constexpr Modifiers kPlain{};
constexpr Modifiers kCtrl{.ctrl = true};

constexpr std::array kNamedKeys{
    NamedKey{"Esc", scan::Esc, kPlain},
    NamedKey{"Enter", scan::Enter, kPlain},
    NamedKey{"Backspace", scan::Backspace, kPlain},
    NamedKey{"Tab", scan::Tab, kPlain},
    NamedKey{"Space", scan::Space, kPlain},
    NamedKey{"Up", place::Up, kPlain},
    NamedKey{"Down", place::Down, kPlain},
    NamedKey{"Left", place::Left, kPlain},
    NamedKey{"Right", place::Right, kPlain},
    NamedKey{"Home", place::Home, kPlain},
    NamedKey{"End", place::End, kPlain},
    NamedKey{"PgUp", place::PgUp, kPlain},
    NamedKey{"PgDn", place::PgDn, kPlain},
    NamedKey{"Ins", place::Ins, kPlain},
    NamedKey{"Del", place::Del, kPlain},
    NamedKey{"Ctrl-Left", place::Left, kCtrl},
    NamedKey{"Ctrl-Right", place::Right, kCtrl},
    NamedKey{"Ctrl-End", place::End, kCtrl},
    NamedKey{"Ctrl-Home", place::Home, kCtrl},
    NamedKey{"Ctrl-PgUp", place::PgUp, kCtrl},
    NamedKey{"Ctrl-PgDn", place::PgDn, kCtrl},
    NamedKey{"Ctrl-Break", place::Pause, kCtrl},
};

// The keypad's keys 0 to 9.
constexpr std::array<KeyPlace, 10> kKeypadDigits{
    scan::Ins,     scan::End,   scan::Down, scan::PgDn, scan::Left,
    scan::Keypad5, scan::Right, scan::Home, scan::Up,   scan::PgUp,
};

// The places of F1 to F12.
KeyPlace functionKeyPlace(int number) {
  // The number must be 1 to 12. F1 to F10 are reckoned from F1, so 5 gives F1 + 4; F11 and F12
  // have constants of their own.
  if (number <= 10)
    return static_cast<KeyPlace>(scan::F1 + number - 1);
  return number == 11 ? scan::F11Key : scan::F12Key;
}

bool isUpper(char character) {
  return character >= 'A' && character <= 'Z';
}
bool isDigit(char character) {
  return character >= '0' && character <= '9';
}
char lower(char character) {
  return isUpper(character) ? static_cast<char>(character - 'A' + 'a') : character;
}

std::optional<int> wholeNumber(std::string_view text, int base = 10) {
  int value = 0;
  // from_chars takes no leading blank, plus sign or 0x and reports overflow, so an empty text,
  // "+5" and "7x" give nothing. It does take a minus sign, hence the test for a negative value.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

std::optional<KeyPress> functionKey(std::string_view token) {
  struct Prefix {
    std::string_view text;
    Modifiers held;
  };
  static constexpr std::array kPrefixes{Prefix{"Alt-", {.alt = true}}, Prefix{"Ctrl-", kCtrl},
                                        Prefix{"Shift-", {.shift = true}}, Prefix{"", kPlain}};
  for (const Prefix& prefix : kPrefixes) {
    std::string_view rest = token;
    if (!rest.starts_with(prefix.text))
      continue;
    rest.remove_prefix(prefix.text.size());
    if (!rest.starts_with("F"))
      continue;
    // Ctrl-F5 leaves F5 here and gives 5. Ctrl-F leaves no digits, so this is no function key and
    // pressOf() goes on to take it as the letter F with Ctrl.
    const std::optional<int> number = wholeNumber(rest.substr(1));
    if (!number || *number < 1 || *number > 12)
      return std::nullopt;
    return keyPressAt(functionKeyPlace(*number), prefix.held);
  }
  return std::nullopt;
}

// The press of the printable key whose plain character is this, with the modifiers held.
std::optional<KeyPress> characterKey(char character, Modifiers held) {
  const std::optional<KeyPlace> place = placeOfCharacter(static_cast<std::uint8_t>(character));
  if (!place)
    return std::nullopt;
  return keyPressAt(*place, held);
}

// The press a key token stands for; nothing when the token is no key.
std::optional<KeyPress> pressOf(std::string_view token, bool numLock) {
  for (const NamedKey& key : kNamedKeys) {
    if (token == key.name)
      return keyPressAt(key.place, key.held);
  }
  if (std::optional<KeyPress> key = functionKey(token))
    return key;
  // The script writes the letter as a capital, but the key is looked up by its plain character:
  // Ctrl-C asks for c. Ctrl-c is no key.
  if (token.size() == 6 && token.starts_with("Ctrl-") && isUpper(token[5]))
    return characterKey(lower(token[5]), kCtrl);
  if (token.size() == 5 && token.starts_with("Alt-") && (isUpper(token[4]) || isDigit(token[4])))
    return characterKey(lower(token[4]), {.alt = true});
  // Kp7 takes index 7, the Home key. This is the one token form that the NumLock state changes.
  if (token.size() == 3 && token.starts_with("Kp") && isDigit(token[2]))
    return keyPressAt(kKeypadDigits[token[2] - '0'], {.numLock = numLock});
  // key:1B:01 has its second colon at index 6 and gives character 0x1B with scan code 0x01. Two
  // hexadecimal digits stay within 0xFF, so the casts lose nothing.
  if (token.starts_with("key:") && token.size() == 9 && token[6] == ':') {
    const std::optional<int> character = wholeNumber(token.substr(4, 2), 16);
    const std::optional<int> scan = wholeNumber(token.substr(7, 2), 16);
    if (character && scan) {
      return KeyPress{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scan)};
    }
  }
  return std::nullopt;
}

// The press of one typed character of a "text" token: letters and the blank carry the scan
// code of their key, other characters none.
KeyPress characterPress(std::uint8_t code) {
  const char character = static_cast<char>(code);
  // The place is looked up by the small letter while the press keeps the code as typed: A gives
  // 0x41 with the scan code of the a key. The lookup is not checked, so placeOfCharacter() must
  // know each letter and the blank.
  if (isUpper(character) || (character >= 'a' && character <= 'z') || character == ' ')
    return {code, scanCodeAt(*placeOfCharacter(static_cast<std::uint8_t>(lower(character))))};
  return {code, scan::None};
}

bool isBlank(int character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// A token as an error line quotes it: at most 40 bytes, each byte that is not printable ASCII
// written as \xNN, and "..." when it is cut.
std::string quotedToken(std::string_view token) {
  constexpr std::size_t kQuoted = 40;
  std::string out = "'";
  for (const char c : token.substr(0, kQuoted)) {
    // Where char is signed, a byte such as 0xE9 would be negative; the cast makes it 233 for the
    // test and for escapedByte().
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out += escapedByte(byte);
    }
  }
  out += token.size() > kQuoted ? "'..." : "'";
  return out;
}

// A snapshot name names a file in the snapshot directory and nothing else.
bool isPlainFileName(std::string_view name) {
  // A word may have 256 bytes but a name only 200, so a name in between is read whole and refused
  // here.
  return !name.empty() && name.size() <= kLongestSnapshotName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

// The number of bytes of the UTF-8 sequence a byte begins; 1 for a byte that begins none, which
// the decoding then refuses.
std::size_t sequenceLength(unsigned char lead) {
  // The highest limit comes first, since 0xF0 would pass the lower tests too. 0xC3, which begins
  // é, gives 2.
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

KeyScriptParser::KeyScriptParser(ScriptRead read, std::string origin)
    : read_(std::move(read)), origin_(std::move(origin)), buffer_(kReadBuffer) {}

int KeyScriptParser::peek() {
  // Reads only when the buffer is used up, and not again after the end or a problem, so a source
  // that has returned 0 is not asked twice.
  if (at_ == end_ && !ended_ && !problem_) {
    StartResult<std::size_t> got = read_(buffer_);
    if (!got) {
      problem_ = got.error();
    } else if (*got == 0) {
      ended_ = true;
    } else {
      at_ = 0;
      end_ = *got;
      total_ += *got;
      // Exactly 1 GiB still passes. When the limit is crossed, the bytes just read are in the
      // buffer, but the test of problem_ below holds them back.
      if (total_ > kLongestScript)
        problem_ = usageError((origin_.empty() ? "" : origin_ + ": ") +
                              "the key script is longer than 1 GiB");
    }
  }
  if (at_ == end_ || problem_)
    return -1;
  // The cast keeps a byte 0xFF at 255, apart from the -1 that means no byte.
  return static_cast<unsigned char>(buffer_[at_]);
}

// Call this only after peek() has given a byte, as at_ is not checked here. The line is counted
// when its newline is consumed, so an error raised before that names the right line.
void KeyScriptParser::skip() {
  if (buffer_[at_] == '\n')
    ++line_;
  ++at_;
}

StartResult<std::optional<ScriptEvent>> KeyScriptParser::fail(const std::string& what) {
  // The first problem stays: later calls of fail() return it unchanged.
  if (!problem_)
    problem_ = usageError((origin_.empty() ? "" : origin_ + ": ") + "key script line " +
                          std::to_string(line_) + ": " + what);
  return *problem_;
}

StartResult<std::optional<ScriptEvent>> KeyScriptParser::next() {
  for (;;) {
    if (inQuote_) {
      // An empty result from quotedCharacter() or word() means "go on", but from next() it means
      // the end of the script, so it must not be passed up.
      StartResult<std::optional<ScriptEvent>> event = quotedCharacter();
      if (!event || *event)
        return event;
      continue;  // the text has ended
    }
    int character = peek();
    if (problem_)
      return *problem_;
    if (character == 0)
      return fail("NUL byte in the script");
    if (character < 0)
      return std::optional<ScriptEvent>();
    if (isBlank(character)) {
      skip();
      continue;
    }
    if (character == '#') {
      // The newline is left for the blank branch, where skip() counts it. A NUL also ends the
      // comment, so that the next turn refuses it.
      while ((character = peek()) > 0 && character != '\n')
        skip();
      continue;
    }
    if (character == '"') {
      skip();
      inQuote_ = true;
      continue;
    }
    StartResult<std::optional<ScriptEvent>> event = word();
    if (!event || *event)
      return event;
  }
}

// One character of a quoted text as its press; nothing for the closing quote, which ends the
// text.
StartResult<std::optional<ScriptEvent>> KeyScriptParser::quotedCharacter() {
  int character = peek();
  if (character == '"') {
    skip();
    inQuote_ = false;
    return std::optional<ScriptEvent>();
  }
  if (character < 0 && problem_)
    return *problem_;
  // A text must close on its own line. The newline is not consumed, so the error names the line
  // the text is on.
  if (character < 0 || character == '\n')
    return fail("unclosed quoted text");
  if (character == 0)
    return fail("NUL byte in the script");
  std::string sequence;
  if (character == '\\') {
    skip();
    character = peek();
    // Before a quote or a backslash the first backslash is dropped, and an escaped quote does not
    // end the text. Before an n, say, the backslash becomes a press of its own, -1 skips the block
    // below, and the n waits for the next call.
    if (character != '"' && character != '\\') {
      sequence.push_back('\\');  // a backslash before anything else stands for itself
      character = -1;
    }
  }
  if (character >= 0) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(character));
    sequence.push_back(static_cast<char>(character));
    skip();
    // A byte that does not continue the sequence stays unread, and the short sequence is refused
    // by the decoding. For é the bytes C3 A9 give U+00E9, which is 0x82 in code page 437.
    while (sequence.size() < length && (character = peek()) >= 0x80 && character < 0xC0) {
      sequence.push_back(static_cast<char>(character));
      skip();
    }
  }
  const std::optional<std::vector<char32_t>> decoded = decodeUtf8(sequence);
  if (!decoded || decoded->size() != 1)
    return fail("quoted text is not valid UTF-8");
  const std::optional<std::uint8_t> code = codeOfUnicode(decoded->front());
  if (!code)
    return fail("character not in code page 437 in quoted text");
  return std::optional<ScriptEvent>(
      ScriptEvent{ScriptEvent::Kind::Press, characterPress(*code), 0, {}});
}

// A word token and its argument; nothing for NumLock, which only changes what follows.
StartResult<std::optional<ScriptEvent>> KeyScriptParser::word() {
  std::string token;
  // Only a blank, a NUL or the end closes a word, so a # or a quote inside it belongs to it. The
  // closing blank stays unread, which keeps the line number right for errors about the word.
  for (int character = peek(); character > 0 && !isBlank(character); character = peek()) {
    if (token.size() == kLongestWord)
      return fail("token longer than " + std::to_string(kLongestWord) + " bytes " +
                  quotedToken(token));
    token.push_back(static_cast<char>(character));
    skip();
  }
  // A failed read also ends the loop and may leave half a word, so this comes before the token is
  // judged.
  if (problem_)
    return *problem_;
  if (peek() == 0)
    return fail("NUL byte in the script");
  if (token == "NumLock") {
    // NumLock is on at the start, so the first such token turns it off for the Kp tokens after it,
    // and the next turns it on again.
    numLock_ = !numLock_;
    return std::optional<ScriptEvent>();
  }
  if (token == "wait" || token == "snap") {
    StartResult<std::string> text = argument(token);
    if (!text)
      return text.error();
    if (token == "snap") {
      if (!isPlainFileName(*text))
        return fail("snap needs a plain file name, not " + quotedToken(*text));
      return std::optional<ScriptEvent>(
          ScriptEvent{ScriptEvent::Kind::Snap, {}, 0, std::move(*text)});
    }
    const std::optional<int> count = wholeNumber(*text);
    if (!count)
      return fail("wait needs a whole number, not " + quotedToken(*text));
    // wait 0 is accepted, and the cast is exact because wholeNumber() gives no negative value.
    return std::optional<ScriptEvent>(
        ScriptEvent{ScriptEvent::Kind::Wait, {}, static_cast<unsigned>(*count), {}});
  }
  if (std::optional<KeyPress> press = pressOf(token, numLock_))
    return std::optional<ScriptEvent>(ScriptEvent{ScriptEvent::Kind::Press, *press, 0, {}});
  return fail("unknown token " + quotedToken(token));
}

// The word that follows wait or snap, past blanks and comments.
StartResult<std::string> KeyScriptParser::argument(std::string_view token) {
  // Newlines are blanks too, so the argument may stand on a later line. A NUL or the end leaves
  // the loop and is dealt with below.
  for (int character = peek();; character = peek()) {
    if (isBlank(character)) {
      skip();
    } else if (character == '#') {
      while ((character = peek()) > 0 && character != '\n')
        skip();
    } else {
      break;
    }
  }
  const int character = peek();
  if (problem_)
    return *problem_;
  if (character < 0 || character == '"') {
    // fail() returns an event result, which does not fit here, so it is called to record the
    // problem and that is returned.
    fail(std::string(token) + " needs an argument");
    return *problem_;
  }
  std::string text;
  for (int c = peek(); c > 0 && !isBlank(c); c = peek()) {
    if (text.size() == kLongestWord) {
      fail("token longer than " + std::to_string(kLongestWord) + " bytes " + quotedToken(text));
      return *problem_;
    }
    text.push_back(static_cast<char>(c));
    skip();
  }
  if (problem_)
    return *problem_;
  if (peek() == 0) {
    fail("NUL byte in the script");
    return *problem_;
  }
  return text;
}

StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script) {
  // The lambda shortens its own copy of the view at each call. Once the view is empty the count is
  // 0, which the parser takes as the end.
  KeyScriptParser parser([script](std::span<char> into) mutable -> StartResult<std::size_t> {
    const std::size_t count = std::min(into.size(), script.size());
    std::copy_n(script.data(), count, into.data());
    script.remove_prefix(count);
    return count;
  });
  std::vector<ScriptEvent> events;
  for (;;) {
    StartResult<std::optional<ScriptEvent>> event = parser.next();
    if (!event)
      return event.error();
    if (!*event)
      return events;
    events.push_back(std::move(**event));
  }
}

namespace {

StartError unreadable(const std::string& path, int error) {
  return usageError("cannot read the key script " + path + ": " + std::strerror(error));
}

// Reads from a descriptor, again after an interruption.
StartResult<std::size_t> readSome(int fd, std::span<char> into, const std::string& path) {
  for (;;) {
    const ssize_t got = ::read(fd, into.data(), into.size());
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      return unreadable(path, errno);
  }
}

bool writeWhole(int fd, const char* bytes, std::size_t count) {
  // write() may take fewer bytes than it was given, so the rest is tried again. A count of 0, as
  // at the end of a stream, is a success without a write.
  while (count > 0) {
    const ssize_t wrote = ::write(fd, bytes, count);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    bytes += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// An unnamed file for a copy of the script: gone with the process, whatever ends it.
int unnamedTemporaryFile() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0')
    directory = "/tmp";
  const int fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These errors can mean that the kernel or the file system has no O_TMPFILE, so another way is
  // tried. Any other error goes back as -1, with errno set for the caller's message.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return fd;
  std::FILE* file = std::tmpfile();  // a named file, removed at once
  if (file == nullptr)
    return -1;
  // fclose() closes the stream's own descriptor; the duplicate keeps the removed file alive and is
  // closed on exec.
  const int copy = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  std::fclose(file);
  return copy;
}

}  // namespace

StartResult<std::unique_ptr<KeyScriptFile>> KeyScriptFile::open(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return unreadable(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    // The error is taken before close(), which may change errno. For a directory fstat() succeeds
    // and sets no error, so EISDIR is supplied.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return unreadable(path, error);
  }
  // A regular file is read twice; any other stream is copied while it is checked.
  int copy = -1;
  if (!S_ISREG(status.st_mode)) {
    copy = unnamedTemporaryFile();
    if (copy < 0) {
      const int error = errno;
      ::close(fd);
      return usageError("cannot keep a copy of the key script " + path + ": " +
                        std::strerror(error));
    }
  }
  std::optional<StartError> problem;
  {
    // The events are dropped; only a problem counts. The parser reaches its end only after a read
    // of 0 bytes, so without a problem the copy holds the whole stream.
    KeyScriptParser checker(
        [&](std::span<char> into) -> StartResult<std::size_t> {
          StartResult<std::size_t> got = readSome(fd, into, path);
          if (got && copy >= 0 && !writeWhole(copy, into.data(), *got))
            return usageError("cannot keep a copy of the key script " + path + ": " +
                              std::strerror(errno));
          return got;
        },
        path);
    for (;;) {
      StartResult<std::optional<ScriptEvent>> event = checker.next();
      if (!event) {
        problem = event.error();
        break;
      }
      if (!*event)
        break;
    }
  }
  // From here on fd is the only descriptor to look after: the stream is closed and its copy takes
  // its place.
  if (copy >= 0) {
    ::close(fd);
    fd = copy;
  }
  if (!problem && ::lseek(fd, 0, SEEK_SET) != 0)
    problem = unreadable(path, errno);
  if (problem) {
    ::close(fd);
    return *problem;
  }
  // The constructor is private, so make_unique cannot call it. The new object owns fd and closes
  // it when destroyed.
  return std::unique_ptr<KeyScriptFile>(new KeyScriptFile(path, fd));
}

KeyScriptFile::~KeyScriptFile() {
  ::close(fd_);
}

std::unique_ptr<KeyScriptParser> KeyScriptFile::read() const {
  // Each reading has its own offset and pread() leaves the file position alone, so several
  // readings do not disturb each other. They hold the descriptor's number without owning it, so
  // the KeyScriptFile must outlive them.
  return std::make_unique<KeyScriptParser>(
      [fd = fd_, path = path_,
       offset = off_t{0}](std::span<char> into) mutable -> StartResult<std::size_t> {
        for (;;) {
          const ssize_t got = ::pread(fd, into.data(), into.size(), offset);
          if (got >= 0) {
            offset += got;
            return static_cast<std::size_t>(got);
          }
          if (errno != EINTR)
            return unreadable(path, errno);
        }
      },
      path_);
}

}  // namespace keldrav
