// What the BIOS of an enhanced keyboard gives for each PC key with the Shift, Ctrl, Alt and
// Num Lock state: the one table of PC keys behind every keyboard of the host (the window's,
// the page's).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.h"

namespace keldrav {

// A PC key is its set-1 scan code, 0xE0xx for the keys an enhanced keyboard added (the
// separate cursor block, keypad Enter and /, Print Screen, Break); 0 is no key.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// The key press for the PC key with the modifiers (Alt before Ctrl before Shift; keypad keys
// give their digits with Num Lock on, unless Shift is held as well); nothing for keys and
// combinations that give no key.
std::optional<KeyPress> biosKeyPress(std::uint16_t pcKey, KeyModifiers modifiers);

// Whether the PC key is a printable key, whose plain and shifted characters the user's layout
// decides.
bool isTextKey(std::uint16_t pcKey);

// Whether the PC key is on the keypad's digit block, which Num Lock switches.
bool isKeypadKey(std::uint16_t pcKey);

}  // namespace keldrav
