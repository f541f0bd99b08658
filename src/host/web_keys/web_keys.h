// SPDX-License-Identifier: GPL-2.0-or-later
// The page's key events as PC key presses: KeyboardEvent.code to the PC key at that place,
// KeyboardEvent.key for the characters of the user's layout and the real Num Lock state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"
#include "pc/pc_keys.h"

namespace keldrav {

// The modifiers of a key event, as the page passes them.
enum PageModifier : int {
  kPageShift = 1,
  kPageCtrl = 2,
  kPageAlt = 4,
  kPageAltGraph = 8,
  kPageNumLock = 16,  // as getModifierState reports it, where the browser does
};

// The PC key's place at a KeyboardEvent.code; 0 for none.
KeyPlace placeOfCode(std::string_view code);

// What the PC keyboard service gives for a key event: code and key as the event has them,
// modifiers a set of PageModifier bits. Nothing for a key that gives no key, such as a
// modifier alone or a dead key.
std::optional<KeyPress> pageKeyPress(std::string_view code, std::string_view key, int modifiers);

// The key press that types one character (UTF-8) given as text, such as a phone's keyboard
// gives it: the key whose plain character it is, a capital letter its key with Shift, any
// other character of code page 437 with no key of its own. Nothing for a character outside
// code page 437 or for more than one.
std::optional<KeyPress> typedKeyPress(std::string_view character);

}  // namespace keldrav
