// The window's keys as the PC keyboard service gives them: host keys to PC set-1 scan codes,
// and each scan code's character codes plain, with Shift, with Ctrl and with Alt.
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
