// SPDX-License-Identifier: GPL-2.0-or-later
// The table of a key script's words, built once: every named key, function key, Ctrl and Alt
// key, keypad key and command, with the press each gives.
#include "host/script/key_tokens.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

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

std::uint64_t byteAt(const char* bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// count bytes as a number, the first the lowest.
template <std::size_t count>
std::uint64_t bytesAt(const char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::conditional_t<count == 8, std::uint64_t, std::uint32_t> value = 0;
    std::memcpy(&value, bytes, count);
    return value;
  } else {
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < count; ++at)
      value |= byteAt(bytes, at) << (8 * at);
    return value;
  }
}

// Open addressing over the names; a slot's name is empty when it is free. A name is held as
// numbers, so that a lookup hashes and compares a few numbers, not bytes. The table is kept
// less than a third full, so a lookup ends within a few slots.
class TokenTable {
 public:
  // Built once, at the first lookup: kept out of line, so that every lookup does not pay for
  // the registers the building needs.
  [[gnu::noinline]] TokenTable() {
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

  const WordToken* find(const WordName& name) const {
    if (name.length == 0)
      return nullptr;
    for (std::size_t slot = hash(name);; slot = (slot + 1) % kSlots) {
      const Slot& entry = slots_[slot];
      if (entry.name.length == 0)
        return nullptr;
      if (entry.name == name)
        return &entry.token;
    }
  }

 private:
  static constexpr int kSlotBits = 9;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

  struct Slot {
    WordName name;
    WordToken token;
  };

  static std::size_t hash(const WordName& name) {
    const std::uint64_t mixed = (name.low ^ (name.high << 1) ^ name.length) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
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

  void add(std::string_view text, WordToken token) {
    const WordName name = wordName(text);
    std::size_t slot = hash(name);
    while (slots_[slot].name.length != 0)
      slot = (slot + 1) % kSlots;
    slots_[slot] = {name, token};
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
  if (text.empty())
    return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    int digit = base;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10;
    }
    value = value * base + digit;
    if (digit >= base || value > std::numeric_limits<int>::max())
      return std::nullopt;
  }
  return static_cast<int>(value);
}

// Read a few bytes at a time, overlapping, rather than one by one: the bytes past the word are
// never touched.
WordName wordName(std::string_view word) {
  const char* const bytes = word.data();
  const std::size_t size = word.size();
  if (size > kLongestName)
    return {};
  if (size >= 8) {
    const std::uint64_t high = size == 8 ? 0 : bytesAt<8>(bytes + size - 8) >> (8 * (16 - size));
    return {bytesAt<8>(bytes), high, size};
  }
  if (size >= 4)
    return {bytesAt<4>(bytes) | bytesAt<4>(bytes + size - 4) << (8 * (size - 4)), 0, size};
  if (size == 0)
    return {};
  const std::size_t middle = size / 2;
  return {byteAt(bytes, 0) | byteAt(bytes, middle) << (8 * middle) |
              byteAt(bytes, size - 1) << (8 * (size - 1)),
          0, size};
}

const WordToken* namedToken(const WordName& word) {
  static const TokenTable table;
  return table.find(word);
}

std::optional<KeyPress> keyByForm(std::string_view word) {
  if (std::optional<KeyPress> press = anyKey(word))
    return press;
  return paddedFunctionKey(word);
}

const std::array<KeyPress, 256>& typedCharacterPresses() {
  static const std::array<KeyPress, 256> presses = typedPresses();
  return presses;
}

}  // namespace keldrav
