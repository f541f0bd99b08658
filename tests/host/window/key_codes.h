// SPDX-License-Identifier: GPL-2.0-or-later
// Key presses as character and scan codes, for comparing and printing, and SDL key symbols
// made from their parts: what the window's key tests build their cases from.
#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace keldrav {

// A key press as its character code and scan code, for comparing and printing.
using Codes = std::pair<int, int>;

inline std::optional<Codes> codes(std::optional<KeyPress> key) {
  if (!key)
    return std::nullopt;
  return Codes{key->character, key->scan};
}

inline std::vector<Codes> codes(const std::vector<KeyPress>& keys) {
  std::vector<Codes> out;
  for (const KeyPress& key : keys)
    out.push_back({key.character, key.scan});
  return out;
}

inline SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

}  // namespace keldrav
