// SPDX-License-Identifier: GPL-2.0-or-later
// Cell-level pieces of the video memory: character cells and scrolling.
#include "pc/screen_cells.h"

#include <algorithm>

#include "pc/font.h"

namespace keldrav {

void drawGlyphCell(VideoState& state, int row, int column, std::uint8_t character) {
  const Glyph& shape = glyph(character);
  const int left = (column - 1) * 8;
  const int top = (row - 1) * 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (shape[y] & (0x80 >> x)) != 0;
      state.pixel(left + x, top + y) = set ? 3 : 0;
    }
  }
}

void scrollRowsUp(VideoState& state, int lastRow, std::uint8_t blankAttribute) {
  if (state.mode == ScreenMode::Graphics) {
    const auto rowStart = [&](int pixelRow) {
      return state.pixels.begin() + pixelRow * VideoState::kWidth;
    };
    const int end = lastRow * 8;
    std::copy(rowStart(8), rowStart(end), rowStart(0));
    std::fill(rowStart(end - 8), rowStart(end), std::uint8_t{0});
    return;
  }
  const auto rowStart = [&](int row) {
    return state.cells.begin() + (row - 1) * VideoState::kTextColumns;
  };
  std::copy(rowStart(2), rowStart(lastRow + 1), rowStart(1));
  std::fill(rowStart(lastRow), rowStart(lastRow + 1), TextCell{' ', blankAttribute});
}

}  // namespace keldrav
