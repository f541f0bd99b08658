// SPDX-License-Identifier: GPL-2.0-or-later
// The key reader shared by the key poll and the line input, and the non-blocking key poll.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc_keys.h"

namespace keldrav {

// What one take from the keyboard gives after the discard rules.
struct Key {
  enum class Kind { None, Character, Extended, Break, EndOfInput, Shutdown };
  Kind kind = Kind::None;
  std::uint8_t code = 0;  // the character code, or the scan code of an extended key
};

// Takes one waiting key, if any, without waiting. A discarded key gives Kind::None.
Key readKey();

// The next key as a key text: empty (no key), one character, or code 0 and the scan code.
// Never waits, never touches the screen. At the end of redirected input or of the key
// script the program ends as on the exit answer.
std::string pollKey();

// The key text of Esc, the key that ends the pen and the player.
inline const std::string kEscKeyText(1, static_cast<char>(charCode::Esc));

}  // namespace keldrav
