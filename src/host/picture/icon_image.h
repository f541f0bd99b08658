// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav's icon, drawn in the look of its drawing screen: a sine wave over the grid, in the
// CGA's blue, light grey and light magenta, with square pixels. The window shows it, and the
// build writes it as the PNG files of the installed icon theme.
#pragma once

#include <cstdint>
#include <vector>

namespace keldrav {

struct IconImage {
  int size = 0;                    // pixels across and down
  std::vector<std::uint8_t> rgba;  // rows top first, four bytes a pixel
};

// The icon at a size that is a multiple of 16 (16, 32, 48, 64, 128, 256 ...): drawn on a grid
// of 16 or 32 cells and enlarged by whole numbers, so it stays sharp at every size.
IconImage drawIcon(int size);

}  // namespace keldrav
