// SPDX-License-Identifier: GPL-2.0-or-later
// Cell-level pieces of the video memory: character cells and scrolling.
#include "pc/screen_cells.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/font.h"

namespace keldrav {

namespace {

using PixelRow = std::array<std::uint8_t, 8>;

// The eight pixel values of every glyph row's bits, leftmost first: a glyph row is copied
// whole instead of being looked at bit by bit.
constexpr std::array<PixelRow, 256> kRowPixels = [] {
  std::array<PixelRow, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x)
      rows[bits][x] = (bits & (0x80 >> x)) != 0 ? 3 : 0;
  }
  return rows;
}();

}  // namespace

void drawGlyphCell(VideoState& state, int row, int column, std::uint8_t character) {
  const Glyph& shape = glyph(character);
  std::uint8_t* line = &state.pixel((column - 1) * 8, (row - 1) * 8);
  for (const std::uint8_t bits : shape) {
    std::memcpy(line, kRowPixels[bits].data(), sizeof(PixelRow));
    line += VideoState::kWidth;
  }
}

void scrollRowsUp(VideoState& state, int lastRow, std::uint8_t blankAttribute) {
  if (state.mode == ScreenMode::Graphics) {
    const auto rowStart = [&](int pixelRow) {
      return state.pixels.begin() + pixelRow * VideoState::kWidth;
    };
    const int end = lastRow * 8;
    // The ranges overlap, which a forward copy allows because the destination starts before the
    // source. With lastRow 25, pixel rows 8 to 199 move to 0 to 191, then 192 to 199 are cleared.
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
