// SPDX-License-Identifier: GPL-2.0-or-later
// The words of a key script and the key presses they stand for, as the PC keyboard service
// gives them (character code and set-1 scan code).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"

namespace keldrav {

struct WordToken {
  enum class Kind { Press, Keypad, NumLock, Wait, Snap };
  Kind kind = Kind::Press;
  KeyPress press;         // Press; Keypad with Num Lock off
  KeyPress numLockPress;  // Keypad with Num Lock on
};

// A word as the table of names compares it: up to 16 bytes as two numbers, the first byte the
// lowest, and its length. A longer word has no name (length 0), as no name is that long.
struct WordName {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t length = 0;
  friend bool operator==(const WordName&, const WordName&) = default;
};
inline constexpr std::size_t kLongestName = 16;

WordName wordName(std::string_view word);

// The token a word names; null when it names none. Looked up in a hash table of the names, so
// a word costs the same however many names there are.
const WordToken* namedToken(const WordName& word);

// The press of a word that is a key by its form rather than a name: key:CC:SS, or a function
// key written with its number's leading zeros (F01); nothing for any other word.
std::optional<KeyPress> keyByForm(std::string_view word);

// A whole number as a script writes it (a wait's count, a key:CC:SS code in base 16).
std::optional<int> wholeNumber(std::string_view text, int base = 10);

// The presses of the characters of a quoted text, by their code page 437 codes: letters and
// the blank carry the scan code of their key, other characters none.
const std::array<KeyPress, 256>& typedCharacterPresses();

}  // namespace keldrav
