// SPDX-License-Identifier: GPL-2.0-or-later
// The words of a key script and the key presses they stand for, as the PC keyboard service
// gives them (character code and set-1 scan code).
#pragma once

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

// The token a word is: a key's name (Esc, Ctrl-Left, Alt-F4, Kp6, F01 with its number's
// leading zeros), key:CC:SS (any press by its codes in hexadecimal) or a command; nothing for
// any other word.
std::optional<WordToken> wordToken(std::string_view word);

// A whole number as a script writes it (a wait's count, a key:CC:SS code in base 16).
std::optional<int> wholeNumber(std::string_view text, int base = 10);

// The press of a character of a quoted text, by its code page 437 code: a letter or the blank
// carries the scan code of its key, any other character none.
KeyPress typedPress(std::uint8_t code);

}  // namespace keldrav
