// SPDX-License-Identifier: GPL-2.0-or-later
// The parser of key scripts: blanks, comments, quoted texts and words, and the words that are
// keys (named keys, function, Ctrl and Alt keys, the keypad's) or commands.
#include "host/script/key_script_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "pc/code_page_437.h"
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

struct WordToken {
  enum class Kind { Press, Keypad, NumLock, Wait, Snap };
  Kind kind = Kind::Press;
  KeyPress press;         // Press; Keypad with Num Lock off
  KeyPress numLockPress;  // Keypad with Num Lock on
};

// A whole number as a script writes it (a wait's count, a key:CC:SS code in base 16).
std::optional<int> wholeNumber(std::string_view text, int base = 10) {
  unsigned value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc() || stop != end ||
      value > static_cast<unsigned>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(value);
}

// The named keys and their places: from Left on also after Ctrl-, and Break only after it.
constexpr std::array<std::string_view, 16> kKeyNames{
    "Esc", "Enter", "Backspace", "Tab",  "Space", "Up",   "Down", "Ins",
    "Del", "Left",  "Right",     "Home", "End",   "PgUp", "PgDn", "Break"};
constexpr std::array<KeyPlace, 16> kKeyPlaces{
    scan::Esc,   scan::Enter, scan::Backspace, scan::Tab,   scan::Space,  place::Up,
    place::Down, place::Ins,  place::Del,      place::Left, place::Right, place::Home,
    place::End,  place::PgUp, place::PgDn,     place::Pause};
constexpr std::size_t kFirstAfterCtrl = 9;
constexpr std::size_t kOnlyAfterCtrl = 15;

// The keypad's keys 0 to 9.
constexpr std::array<KeyPlace, 10> kKeypadDigits{scan::Ins,  scan::End,     scan::Down,  scan::PgDn,
                                                 scan::Left, scan::Keypad5, scan::Right, scan::Home,
                                                 scan::Up,   scan::PgUp};

std::optional<WordToken> press(std::optional<KeyPress> key) {
  return key ? std::optional(WordToken{WordToken::Kind::Press, *key, {}}) : std::nullopt;
}

// key:CC:SS, any press by its character code and scan code in hexadecimal.
std::optional<WordToken> anyKey(std::string_view word) {
  if (word.size() != 9 || !word.starts_with("key:") || word[6] != ':')
    return std::nullopt;
  const std::optional<int> character = wholeNumber(word.substr(4, 2), 16);
  const std::optional<int> scanCode = wholeNumber(word.substr(7, 2), 16);
  if (!character || !scanCode)
    return std::nullopt;
  return press(
      KeyPress{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scanCode)});
}

// A key after the modifiers its prefix names (none, Ctrl-, Alt-, Shift-): F1 to F12 with any
// of them, a letter with Ctrl or Alt, a digit with Alt, a named key as the table allows.
std::optional<WordToken> heldKey(std::string_view key, Modifiers held) {
  if (key.size() > 1 && key[0] == 'F') {
    const std::optional<int> number = wholeNumber(key.substr(1));
    if (!number || *number < 1 || *number > 12)
      return std::nullopt;
    const KeyPlace place = *number <= 10   ? static_cast<KeyPlace>(scan::F1 + *number - 1)
                           : *number == 11 ? scan::F11Key
                                           : scan::F12Key;
    return press(keyPressAt(place, held));
  }
  if (held.shift)
    return std::nullopt;
  const bool plain = !held.ctrl && !held.alt;
  if (key.size() == 1 && !plain) {
    const char c = key[0];
    const bool letter = c >= 'A' && c <= 'Z';
    if (!letter && !(held.alt && c >= '0' && c <= '9'))
      return std::nullopt;
    const auto character = static_cast<std::uint8_t>(letter ? c - 'A' + 'a' : c);
    return press(keyPressAt(*placeOfCharacter(character), held));
  }
  const std::size_t at = static_cast<std::size_t>(
      std::find(kKeyNames.begin(), kKeyNames.end(), key) - kKeyNames.begin());
  if (at == kKeyNames.size() || (plain ? at == kOnlyAfterCtrl : !held.ctrl || at < kFirstAfterCtrl))
    return std::nullopt;
  return press(keyPressAt(kKeyPlaces[at], held));
}

// The token a word is: a key's name (Esc, Ctrl-Left, Alt-F4, Kp6, F01 with its number's
// leading zeros), key:CC:SS (any press by its codes in hexadecimal) or a command; nothing for
// any other word.
std::optional<WordToken> wordToken(std::string_view word) {
  if (word == "NumLock")
    return WordToken{WordToken::Kind::NumLock, {}, {}};
  if (word == "wait")
    return WordToken{WordToken::Kind::Wait, {}, {}};
  if (word == "snap")
    return WordToken{WordToken::Kind::Snap, {}, {}};
  static const std::array<WordToken, 10> keypad = [] {
    std::array<WordToken, 10> tokens;
    for (std::size_t digit = 0; digit < 10; ++digit)
      tokens[digit] = {WordToken::Kind::Keypad, *keyPressAt(kKeypadDigits[digit], {}),
                       *keyPressAt(kKeypadDigits[digit], {.numLock = true})};
    return tokens;
  }();
  if (word.size() == 3 && word.starts_with("Kp") && word[2] >= '0' && word[2] <= '9')
    return keypad[word[2] - '0'];
  if (std::optional<WordToken> any = anyKey(word))
    return any;
  for (const auto& [prefix, held] :
       {std::pair{std::string_view("Ctrl-"), Modifiers{.ctrl = true}},
        std::pair{std::string_view("Alt-"), Modifiers{.alt = true}},
        std::pair{std::string_view("Shift-"), Modifiers{.shift = true}}}) {
    if (word.starts_with(prefix))
      return heldKey(word.substr(prefix.size()), held);
  }
  return heldKey(word, {});
}

// The press of a character of a quoted text, by its code page 437 code: a letter or the blank
// carries the scan code of its key, any other character none.
KeyPress typedPress(std::uint8_t code) {
  static const std::array<KeyPress, 256> presses = [] {
    std::array<KeyPress, 256> all{};
    for (int value = 0; value < 256; ++value) {
      const auto typed = static_cast<std::uint8_t>(value);
      const bool capital = value >= 'A' && value <= 'Z';
      const bool keyed = capital || (value >= 'a' && value <= 'z') || value == ' ';
      const auto plain = static_cast<std::uint8_t>(capital ? value - 'A' + 'a' : value);
      all[typed] = {typed, keyed ? scanCodeAt(*placeOfCharacter(plain)) : scan::None};
    }
    return all;
  }();
  return presses[code];
}

// A token as an error line quotes it: at most 40 bytes, each byte that is not printable ASCII
// written as \xNN, and "..." when it is cut.
std::string quotedToken(std::string_view token) {
  constexpr std::size_t kQuoted = 40;
  std::string out = "'";
  for (const char c : token.substr(0, kQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : escapedByte(byte);
  }
  return out + (token.size() > kQuoted ? "'..." : "'");
}

// A character of a quoted text that is the press of its own code: printable ASCII but for the
// quote and the backslash.
bool isPlainTyped(char character) {
  return character >= 0x20 && character < 0x7F && character != '"' && character != '\\';
}

bool isBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

StartError scriptError(std::string_view origin, const std::string& what) {
  return usageError((origin.empty() ? "" : std::string(origin) + ": ") + what);
}

}  // namespace

KeyScriptParser::KeyScriptParser(std::string_view script, std::string_view origin)
    : script_(script), origin_(origin), end_(std::min(script.size(), kLongestScript)) {}

bool KeyScriptParser::fail(const std::string& what) {
  if (!problem_)
    problem_ = scriptError(origin_, "key script line " + std::to_string(line_) + ": " + what);
  return false;
}

const ScriptEvent* KeyScriptParser::next() {
  while (!problem_) {
    if (at_ == end_) {
      if (script_.size() > end_)
        problem_ = scriptError(origin_, "the key script is longer than 1 GiB");
      if (inQuote_)
        fail("unclosed quoted text");
      return nullptr;
    }
    if (inQuote_) {
      if (isPlainTyped(script_[at_])) {
        event_ = {ScriptEvent::Kind::Press, typedPress(static_cast<std::uint8_t>(script_[at_++]))};
        return &event_;
      }
      if (quotedCharacter())
        return &event_;
    } else if (script_[at_] == '"') {
      ++at_;
      inQuote_ = true;
    } else if (script_[at_] == '\0') {
      fail("NUL byte in the script");
    } else if (!skippedSpace() && wordEvent()) {
      return &event_;
    }
  }
  return nullptr;
}

std::size_t KeyScriptParser::skipTypedRun() {
  const std::size_t from = at_;
  while (inQuote_ && at_ != end_ && isPlainTyped(script_[at_]))
    ++at_;
  return at_ - from;
}

// The blanks or the comment at hand skipped: false when the byte at hand begins neither. CR,
// LF and CR LF each end a line; a comment runs to the end of its line, and a NUL in it is left
// for the parse to refuse.
bool KeyScriptParser::skippedSpace() {
  const char character = script_[at_];
  if (character == '#') {
    while (at_ != end_ && script_[at_] != '\n' && script_[at_] != '\r' && script_[at_] != '\0')
      ++at_;
    return true;
  }
  if (!isBlank(character))
    return false;
  if (character == '\r' || (character == '\n' && (at_ == 0 || script_[at_ - 1] != '\r')))
    ++line_;
  ++at_;
  return true;
}

// One character of a quoted text as its press: true with the event; false for the closing
// quote, which ends the text, and at a problem.
bool KeyScriptParser::quotedCharacter() {
  const auto lead = static_cast<unsigned char>(script_[at_++]);
  std::uint8_t code = lead;
  if (lead == '"') {
    inQuote_ = false;
    return false;
  }
  if (lead == '\n' || lead == '\r')
    return fail("unclosed quoted text");
  if (lead == '\0')
    return fail("NUL byte in the script");
  if (lead == '\\') {
    // \" and \\ stand for the quote and the backslash; a backslash before anything else for
    // itself.
    if (at_ != end_ && (script_[at_] == '"' || script_[at_] == '\\'))
      code = static_cast<std::uint8_t>(script_[at_++]);
  } else if (lead < 0x20 || lead == 0x7F) {
    return fail("character not in code page 437 in quoted text");
  } else if (lead >= 0x80) {
    const std::optional<Utf8Character> decoded =
        firstUtf8Character(script_.substr(at_ - 1, std::min<std::size_t>(4, end_ - at_ + 1)));
    if (!decoded)
      return fail("quoted text is not valid UTF-8");
    at_ += decoded->length - 1;
    const std::optional<std::uint8_t> found = codeOfUnicode(decoded->character);
    if (!found)
      return fail("character not in code page 437 in quoted text");
    code = *found;
  }
  event_ = {ScriptEvent::Kind::Press, typedPress(code)};
  return true;
}

// A word, up to a blank, a NUL or the end of the script; a longer word than any token is
// refused at its first byte too many.
bool KeyScriptParser::word(std::string_view& out) {
  const std::size_t from = at_;
  const std::size_t limit = from + std::min(kLongestWord + 1, end_ - from);
  while (at_ != limit && !isBlank(script_[at_]) && script_[at_] != '\0')
    ++at_;
  out = script_.substr(from, at_ - from);
  if (out.size() > kLongestWord)
    return fail("token longer than " + std::to_string(kLongestWord) + " bytes " + quotedToken(out));
  if (at_ != end_ && script_[at_] == '\0')
    return fail("NUL byte in the script");
  return true;
}

// A word token and its argument as the event: true with the event, false for NumLock (which
// only changes what follows) and at a problem.
bool KeyScriptParser::wordEvent() {
  std::string_view text;
  if (!word(text))
    return false;
  const std::optional<WordToken> token = wordToken(text);
  if (!token)
    return fail("unknown token " + quotedToken(text));
  switch (token->kind) {
    case WordToken::Kind::NumLock:
      numLock_ = !numLock_;
      return false;
    case WordToken::Kind::Wait: {
      if (!argument("wait", text))
        return false;
      const std::optional<int> count = wholeNumber(text);
      if (!count)
        return fail("wait needs a whole number, not " + quotedToken(text));
      event_ = {ScriptEvent::Kind::Wait, {}, static_cast<unsigned>(*count)};
      return true;
    }
    case WordToken::Kind::Snap:
      if (!argument("snap", text))
        return false;
      // A snapshot name names a file in the snapshot directory and nothing else.
      if (text.size() > kLongestSnapshotName || text == "." || text == ".." ||
          text.find('/') != std::string_view::npos)
        return fail("snap needs a plain file name, not " + quotedToken(text));
      event_ = {ScriptEvent::Kind::Snap, {}, 0, text};
      return true;
    default:
      const bool keypad = token->kind == WordToken::Kind::Keypad && numLock_;
      event_ = {ScriptEvent::Kind::Press, keypad ? token->numLockPress : token->press};
      return true;
  }
}

// The word that follows wait or snap, past blanks and comments.
bool KeyScriptParser::argument(std::string_view token, std::string_view& out) {
  while (at_ != end_ && skippedSpace()) {
  }
  if (at_ == end_ || script_[at_] == '"')
    return fail(std::string(token) + " needs an argument");
  return word(out);
}

StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script) {
  KeyScriptParser parser(script);
  std::vector<ScriptEvent> events;
  while (const ScriptEvent* event = parser.next())
    events.push_back(*event);
  if (parser.problem())
    return *parser.problem();
  return events;
}

}  // namespace keldrav
