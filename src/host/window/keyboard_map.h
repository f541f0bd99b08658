// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys as the PC keyboard service gives them: host keys to their places on the PC
// keyboard, and what the PC keyboard's table gives there with the modifiers held.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "pc/machine.h"

namespace keldrav {

// What the BIOS gives for the key with its modifiers (Shift, Ctrl, Alt and the Num Lock
// state, SDL's KMOD bits): nothing for keys and combinations that give no key, such as a
// modifier alone. Ctrl and Alt letters follow the user's layout (key.sym).
std::optional<KeyPress> pcKeyPress(const SDL_Keysym& key);

// Whether the key's character comes from the user's layout (the window's text input): the
// printable keys of the main block, unless Ctrl or the left Alt is held.
bool takesLayoutText(const SDL_Keysym& key);

// The key's PC scan code, without its 0xE0 prefix; 0 for a key the PC does not have.
std::uint8_t pcScanCode(SDL_Scancode scancode);

}  // namespace keldrav
