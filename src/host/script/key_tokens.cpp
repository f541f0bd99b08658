// SPDX-License-Identifier: GPL-2.0-or-later
// A key script's words: every named key, function key, Ctrl and Alt key, keypad key and
// command, with the press each gives.
#include "host/script/key_tokens.h"

#include <cstdint>
#include <limits>

#include "pc/pc_keys.h"

namespace keldrav {

namespace {

struct NamedKey {
  std::string_view name;
  KeyPlace place;
  bool plain = true;  // a token by itself
  bool ctrl = false;  // a token after Ctrl-
};

constexpr std::array kNamedKeys{
    NamedKey{"Esc", scan::Esc},
    NamedKey{"Enter", scan::Enter},
    NamedKey{"Backspace", scan::Backspace},
    NamedKey{"Tab", scan::Tab},
    NamedKey{"Space", scan::Space},
    NamedKey{"Up", place::Up},
    NamedKey{"Down", place::Down},
    NamedKey{"Ins", place::Ins},
    NamedKey{"Del", place::Del},
    NamedKey{"Left", place::Left, true, true},
    NamedKey{"Right", place::Right, true, true},
    NamedKey{"Home", place::Home, true, true},
    NamedKey{"End", place::End, true, true},
    NamedKey{"PgUp", place::PgUp, true, true},
    NamedKey{"PgDn", place::PgDn, true, true},
    NamedKey{"Break", place::Pause, false, true},
};

// The keypad's keys 0 to 9.
constexpr std::array<KeyPlace, 10> kKeypadDigits{
    scan::Ins,     scan::End,   scan::Down, scan::PgDn, scan::Left,
    scan::Keypad5, scan::Right, scan::Home, scan::Up,   scan::PgUp,
};

std::optional<WordToken> press(std::optional<KeyPress> press) {
  if (!press)
    return std::nullopt;
  return WordToken{WordToken::Kind::Press, *press, {}};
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
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == key && (plain ? named.plain : held.ctrl && named.ctrl))
      return press(keyPressAt(named.place, held));
  }
  return std::nullopt;
}

}  // namespace

std::optional<WordToken> wordToken(std::string_view word) {
  if (word == "NumLock")
    return WordToken{WordToken::Kind::NumLock, {}, {}};
  if (word == "wait")
    return WordToken{WordToken::Kind::Wait, {}, {}};
  if (word == "snap")
    return WordToken{WordToken::Kind::Snap, {}, {}};
  if (word.size() == 3 && word.starts_with("Kp") && word[2] >= '0' && word[2] <= '9') {
    const KeyPlace keypad = kKeypadDigits[word[2] - '0'];
    return WordToken{WordToken::Kind::Keypad, *keyPressAt(keypad, {}),
                     *keyPressAt(keypad, {.numLock = true})};
  }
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

const std::array<KeyPress, 256>& typedCharacterPresses() {
  static const std::array<KeyPress, 256> presses = [] {
    std::array<KeyPress, 256> all{};
    for (int value = 0; value < 256; ++value) {
      const auto code = static_cast<std::uint8_t>(value);
      std::uint8_t scanCode = scan::None;
      const bool capital = value >= 'A' && value <= 'Z';
      if (capital || (value >= 'a' && value <= 'z') || value == ' ') {
        const int plain = capital ? value - 'A' + 'a' : value;
        scanCode = scanCodeAt(*placeOfCharacter(static_cast<std::uint8_t>(plain)));
      }
      all[code] = {code, scanCode};
    }
    return all;
  }();
  return presses;
}

}  // namespace keldrav
