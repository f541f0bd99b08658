// The key script's tokens and the key presses they stand for, as the PC keyboard service
// gives them (character code and set-1 scan code).
#include "host/script/key_script.h"

#include <array>
#include <charconv>
#include <optional>

#include "pc/code_page_437.h"

namespace keldrav {

namespace {

constexpr std::uint8_t kEnhanced = 0xE0;  // the character code of the separate cursor keys

struct NamedKey {
  std::string_view name;
  KeyPress press;
};

constexpr std::array kNamedKeys{
    NamedKey{"Esc", {27, 0x01}},
    NamedKey{"Enter", {13, 0x1C}},
    NamedKey{"Backspace", {8, 0x0E}},
    NamedKey{"Tab", {9, 0x0F}},
    NamedKey{"Space", {32, 0x39}},
    NamedKey{"Up", {kEnhanced, 0x48}},
    NamedKey{"Down", {kEnhanced, 0x50}},
    NamedKey{"Left", {kEnhanced, 0x4B}},
    NamedKey{"Right", {kEnhanced, 0x4D}},
    NamedKey{"Home", {kEnhanced, 0x47}},
    NamedKey{"End", {kEnhanced, 0x4F}},
    NamedKey{"PgUp", {kEnhanced, 0x49}},
    NamedKey{"PgDn", {kEnhanced, 0x51}},
    NamedKey{"Ins", {kEnhanced, 0x52}},
    NamedKey{"Del", {kEnhanced, 0x53}},
    NamedKey{"Ctrl-Left", {kEnhanced, 0x73}},
    NamedKey{"Ctrl-Right", {kEnhanced, 0x74}},
    NamedKey{"Ctrl-End", {kEnhanced, 0x75}},
    NamedKey{"Ctrl-Home", {kEnhanced, 0x77}},
    NamedKey{"Ctrl-PgUp", {kEnhanced, 0x84}},
    NamedKey{"Ctrl-PgDn", {kEnhanced, 0x76}},
    NamedKey{"Ctrl-Break", {0, 0}},
};

// Scan codes of the letter keys A to Z and of the digit row 1 to 9, 0.
constexpr std::array<std::uint8_t, 26> kLetterScans{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// Keypad 0 to 9: Ins, End, Down, PgDn, Left, 5, Right, Home, Up, PgUp.
constexpr std::array<std::uint8_t, 10> kKeypadScans{
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,
};

// F1 to F12 plain, with Shift, with Ctrl, with Alt.
std::uint8_t functionKeyScan(int number, int modifier) {
  static constexpr std::array<std::uint8_t, 4> kFirstTen{0x3B, 0x54, 0x5E, 0x68};
  static constexpr std::array<std::uint8_t, 4> kEleventh{0x85, 0x87, 0x89, 0x8B};
  if (number <= 10)
    return static_cast<std::uint8_t>(kFirstTen[modifier] + number - 1);
  return static_cast<std::uint8_t>(kEleventh[modifier] + number - 11);
}

std::optional<int> wholeNumber(std::string_view text, int base = 10) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

std::optional<KeyPress> functionKey(std::string_view token) {
  static constexpr std::array<std::string_view, 4> kPrefixes{"", "Shift-", "Ctrl-", "Alt-"};
  for (int modifier = 3; modifier >= 0; --modifier) {
    std::string_view rest = token;
    if (!rest.starts_with(kPrefixes[modifier]))
      continue;
    rest.remove_prefix(kPrefixes[modifier].size());
    if (!rest.starts_with("F"))
      continue;
    const std::optional<int> number = wholeNumber(rest.substr(1));
    if (!number || *number < 1 || *number > 12)
      return std::nullopt;
    return KeyPress{0, functionKeyScan(*number, modifier)};
  }
  return std::nullopt;
}

class Keys {
 public:
  // The press a key token stands for; nothing when the token is no key.
  std::optional<KeyPress> press(std::string_view token) {
    for (const NamedKey& key : kNamedKeys) {
      if (token == key.name)
        return key.press;
    }
    if (std::optional<KeyPress> key = functionKey(token))
      return key;
    if (token.size() == 6 && token.starts_with("Ctrl-") && token[5] >= 'A' && token[5] <= 'Z') {
      const int letter = token[5] - 'A';
      return KeyPress{static_cast<std::uint8_t>(letter + 1), kLetterScans[letter]};
    }
    if (token.size() == 5 && token.starts_with("Alt-")) {
      const char key = token[4];
      if (key >= 'A' && key <= 'Z')
        return KeyPress{0, kLetterScans[key - 'A']};
      // Alt-1 to Alt-9 are 0x78 to 0x80, Alt-0 is 0x81.
      if (key >= '1' && key <= '9')
        return KeyPress{0, static_cast<std::uint8_t>(0x78 + key - '1')};
      if (key == '0')
        return KeyPress{0, 0x81};
    }
    if (token.size() == 3 && token.starts_with("Kp") && token[2] >= '0' && token[2] <= '9') {
      const int digit = token[2] - '0';
      const std::uint8_t character = numLock_ ? static_cast<std::uint8_t>('0' + digit) : 0;
      return KeyPress{character, kKeypadScans[digit]};
    }
    if (token.starts_with("key:") && token.size() == 9 && token[6] == ':') {
      const std::optional<int> character = wholeNumber(token.substr(4, 2), 16);
      const std::optional<int> scan = wholeNumber(token.substr(7, 2), 16);
      if (character && scan) {
        return KeyPress{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scan)};
      }
    }
    return std::nullopt;
  }

  void toggleNumLock() { numLock_ = !numLock_; }

 private:
  bool numLock_ = true;  // on at start
};

// The press of one typed character of a "text" token.
KeyPress characterPress(std::uint8_t code) {
  if (code >= 'a' && code <= 'z')
    return {code, kLetterScans[code - 'a']};
  if (code >= 'A' && code <= 'Z')
    return {code, kLetterScans[code - 'A']};
  if (code == ' ')
    return {code, 0x39};
  return {code, 0};
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view script) : script_(script) {}

  // Skips blanks, line breaks and comments; false at the end of the script.
  bool next() {
    for (;;) {
      while (at_ < script_.size() && isBlank(script_[at_])) {
        if (script_[at_] == '\n')
          ++line_;
        ++at_;
      }
      if (at_ < script_.size() && script_[at_] == '#') {
        while (at_ < script_.size() && script_[at_] != '\n')
          ++at_;
        continue;
      }
      return at_ < script_.size();
    }
  }
  bool atQuote() const { return script_[at_] == '"'; }
  std::string_view word() {
    const std::size_t start = at_;
    while (at_ < script_.size() && !isBlank(script_[at_]))
      ++at_;
    return script_.substr(start, at_ - start);
  }
  // The inside of a quoted text with its escapes undone; nothing when it is not closed.
  std::optional<std::string> quoted() {
    std::string text;
    for (++at_; at_ < script_.size(); ++at_) {
      const char character = script_[at_];
      if (character == '"') {
        ++at_;
        return text;
      }
      if (character == '\n')
        return std::nullopt;
      if (character == '\\' && at_ + 1 < script_.size() &&
          (script_[at_ + 1] == '"' || script_[at_ + 1] == '\\')) {
        ++at_;
      }
      text.push_back(script_[at_]);
    }
    return std::nullopt;
  }
  int line() const { return line_; }

 private:
  static bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
  }
  std::string_view script_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

StartResult<std::vector<ScriptEvent>> parseKeyScript(std::string_view script) {
  std::vector<ScriptEvent> events;
  Keys keys;
  Tokenizer tokens(script);
  auto failure = [&](std::string_view what) {
    return usageError("key script line " + std::to_string(tokens.line()) + ": " +
                      std::string(what));
  };
  while (tokens.next()) {
    if (tokens.atQuote()) {
      const std::optional<std::string> text = tokens.quoted();
      if (!text)
        return failure("unclosed quoted text");
      const std::optional<std::vector<char32_t>> characters = decodeUtf8(*text);
      if (!characters)
        return failure("quoted text is not valid UTF-8");
      for (char32_t character : *characters) {
        const std::optional<std::uint8_t> code = codeOfUnicode(character);
        if (!code)
          return failure("character not in code page 437 in quoted text");
        events.push_back({ScriptEvent::Kind::Press, characterPress(*code), 0, {}});
      }
      continue;
    }
    const std::string_view token = tokens.word();
    if (token == "NumLock") {
      keys.toggleNumLock();
    } else if (token == "wait" || token == "snap") {
      if (!tokens.next() || tokens.atQuote()) {
        return failure(std::string(token) + " needs an argument");
      }
      const std::string_view argument = tokens.word();
      if (token == "snap") {
        events.push_back({ScriptEvent::Kind::Snap, {}, 0, std::string(argument)});
        continue;
      }
      const std::optional<int> count = wholeNumber(argument);
      if (!count)
        return failure("wait needs a whole number, not '" + std::string(argument) + "'");
      events.push_back({ScriptEvent::Kind::Wait, {}, static_cast<unsigned>(*count), {}});
    } else if (std::optional<KeyPress> press = keys.press(token)) {
      events.push_back({ScriptEvent::Kind::Press, *press, 0, {}});
    } else {
      return failure("unknown token '" + std::string(token) + "'");
    }
  }
  return events;
}

}  // namespace keldrav
