// The table of a key script's words, built once: every named key, function key, Ctrl and Alt
// key, keypad key and command, with the press each gives.
#include "host/script/key_tokens.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

#include "pc/pc_keys.h"

namespace keldrav {

namespace {

constexpr Modifiers kPlain{};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};

struct NamedKey {
  std::string_view name;
  KeyPlace place;
  Modifiers held;
};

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

struct FunctionPrefix {
  std::string_view text;
  Modifiers held;
};
constexpr std::array kFunctionPrefixes{FunctionPrefix{"Alt-", kAlt}, FunctionPrefix{"Ctrl-", kCtrl},
                                       FunctionPrefix{"Shift-", {.shift = true}},
                                       FunctionPrefix{"", kPlain}};

// The places of F1 to F12.
KeyPlace functionKeyPlace(int number) {
  if (number <= 10)
    return static_cast<KeyPlace>(scan::F1 + number - 1);
  return number == 11 ? scan::F11Key : scan::F12Key;
}

// A function key written with its number's leading zeros (F01): not in the table, taken all
// the same.
std::optional<KeyPress> paddedFunctionKey(std::string_view token) {
  for (const FunctionPrefix& prefix : kFunctionPrefixes) {
    std::string_view rest = token;
    if (!rest.starts_with(prefix.text))
      continue;
    rest.remove_prefix(prefix.text.size());
    if (!rest.starts_with("F"))
      continue;
    const std::optional<int> number = wholeNumber(rest.substr(1), 10);
    if (!number || *number < 1 || *number > 12)
      return std::nullopt;
    return keyPressAt(functionKeyPlace(*number), prefix.held);
  }
  return std::nullopt;
}

// key:CC:SS, any press by its character code and scan code in hexadecimal.
std::optional<KeyPress> anyKey(std::string_view token) {
  if (token.size() != 9 || !token.starts_with("key:") || token[6] != ':')
    return std::nullopt;
  const std::optional<int> character = wholeNumber(token.substr(4, 2), 16);
  const std::optional<int> scanCode = wholeNumber(token.substr(7, 2), 16);
  if (!character || !scanCode)
    return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(*character), static_cast<std::uint8_t>(*scanCode)};
}

// Open addressing over the names; a slot's name is empty when it is free. The table is kept
// less than a third full, so a lookup ends within a few slots.
class TokenTable {
 public:
  static constexpr std::size_t kLongestName = 12;

  TokenTable() {
    for (const NamedKey& key : kNamedKeys)
      addPress(key.name, key.place, key.held);
    for (const FunctionPrefix& prefix : kFunctionPrefixes) {
      for (int number = 1; number <= 12; ++number)
        addPress(std::string(prefix.text) + "F" + std::to_string(number), functionKeyPlace(number),
                 prefix.held);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      addCharacterKey("Ctrl-", letter, kCtrl);
      addCharacterKey("Alt-", letter, kAlt);
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
      addCharacterKey("Alt-", digit, kAlt);
      const KeyPlace keypad = kKeypadDigits[digit - '0'];
      add("Kp" + std::string(1, digit), {WordToken::Kind::Keypad, *keyPressAt(keypad, {}),
                                         *keyPressAt(keypad, {.numLock = true})});
    }
    add("NumLock", {WordToken::Kind::NumLock, {}, {}});
    add("wait", {WordToken::Kind::Wait, {}, {}});
    add("snap", {WordToken::Kind::Snap, {}, {}});
  }

  std::optional<WordToken> find(std::string_view word) const {
    if (word.empty() || word.size() > kLongestName)
      return std::nullopt;
    for (std::size_t slot = hash(word);; slot = (slot + 1) % kSlots) {
      const Slot& entry = slots_[slot];
      if (entry.length == 0)
        return std::nullopt;
      if (std::string_view(entry.name.data(), entry.length) == word)
        return entry.token;
    }
  }

 private:
  static constexpr std::size_t kSlots = 512;

  struct Slot {
    std::array<char, kLongestName> name{};
    std::size_t length = 0;
    WordToken token;
  };

  static std::size_t hash(std::string_view word) {
    std::uint32_t value = 2166136261u;
    for (const char c : word)
      value = (value ^ static_cast<unsigned char>(c)) * 16777619u;
    return value % kSlots;
  }

  void addPress(std::string_view name, KeyPlace place, Modifiers held) {
    if (const std::optional<KeyPress> press = keyPressAt(place, held))
      add(name, {WordToken::Kind::Press, *press, {}});
  }

  void addCharacterKey(std::string_view prefix, char character, Modifiers held) {
    const char plain =
        character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    const std::optional<KeyPlace> place = placeOfCharacter(static_cast<std::uint8_t>(plain));
    if (place)
      addPress(std::string(prefix) + character, *place, held);
  }

  void add(std::string_view name, WordToken token) {
    std::size_t slot = hash(name);
    while (slots_[slot].length != 0)
      slot = (slot + 1) % kSlots;
    Slot& entry = slots_[slot];
    name.copy(entry.name.data(), name.size());
    entry.length = name.size();
    entry.token = token;
  }

  std::array<Slot, kSlots> slots_{};
};

// The presses of every code page 437 code typed in a quoted text.
std::array<KeyPress, 256> typedPresses() {
  std::array<KeyPress, 256> presses{};
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<std::uint8_t>(value);
    std::uint8_t scanCode = scan::None;
    const bool letter = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
    if (letter || value == ' ') {
      const int plain = value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value;
      scanCode = scanCodeAt(*placeOfCharacter(static_cast<std::uint8_t>(plain)));
    }
    presses[code] = {code, scanCode};
  }
  return presses;
}

}  // namespace

std::optional<int> wholeNumber(std::string_view text, int base) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

std::optional<WordToken> wordToken(std::string_view word) {
  static const TokenTable table;
  if (std::optional<WordToken> token = table.find(word))
    return token;
  std::optional<KeyPress> press = anyKey(word);
  if (!press)
    press = paddedFunctionKey(word);
  if (!press)
    return std::nullopt;
  return WordToken{WordToken::Kind::Press, *press, {}};
}

KeyPress typedCharacterPress(std::uint8_t code) {
  static const std::array<KeyPress, 256> presses = typedPresses();
  return presses[code];
}

}  // namespace keldrav
