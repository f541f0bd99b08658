// SPDX-License-Identifier: GPL-2.0-or-later
// The 8x8 character shapes of code page 437, as the CGA draws them on the graphics screen.
// The table is made at build time from a packaged console font.
#pragma once

#include <array>
#include <cstdint>

namespace keldrav {

// Eight rows, top first; the most significant bit of a row is its leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

extern const std::array<Glyph, 256> kCodePage437Glyphs;

inline const Glyph& glyph(std::uint8_t code) {
  return kCodePage437Glyphs[code];
}

}  // namespace keldrav
