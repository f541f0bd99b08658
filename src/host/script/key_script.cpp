// The key script's tokens and the key presses they stand for, as the PC keyboard service
// gives them (character code and set-1 scan code).
#include "host/script/key_script.h"

#include <array>
#include <charconv>
#include <optional>

#include "pc/code_page_437.h"
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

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

class Keys {
 public:
  // The press a key token stands for; nothing when the token is no key.
  std::optional<KeyPress> press(std::string_view token) {
    for (const NamedKey& key : kNamedKeys) {
      if (token == key.name)
        return keyPressAt(key.place, key.held);
    }
    if (std::optional<KeyPress> key = functionKey(token))
      return key;
    if (token.size() == 6 && token.starts_with("Ctrl-") && isUpper(token[5]))
      return characterKey(lower(token[5]), kCtrl);
    if (token.size() == 5 && token.starts_with("Alt-") && (isUpper(token[4]) || isDigit(token[4])))
      return characterKey(lower(token[4]), {.alt = true});
    if (token.size() == 3 && token.starts_with("Kp") && isDigit(token[2]))
      return keyPressAt(kKeypadDigits[token[2] - '0'], {.numLock = numLock_});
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

// The press of one typed character of a "text" token: letters and the blank carry the scan
// code of their key, other characters none.
KeyPress characterPress(std::uint8_t code) {
  const char character = static_cast<char>(code);
  if (isUpper(character) || (character >= 'a' && character <= 'z') || character == ' ')
    return {code, scanCodeAt(*placeOfCharacter(static_cast<std::uint8_t>(lower(character))))};
  return {code, scan::None};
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
