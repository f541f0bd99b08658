// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics screen's character cells: every code's shape drawn bit for bit into its own cell
// and nowhere else, at the screen's corners and inside.
#include "pc/screen_cells.h"

#include <gtest/gtest.h>

#include "pc/font.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

struct CellPlace {
  const char* name;
  int row;
  int column;
};

class GlyphCellTest : public ::testing::TestWithParam<CellPlace> {};

// A screen of value 1 everywhere, which a cell never holds: the cell's 0s and 3s replace it,
// and any pixel outside the cell keeps it.
TEST_P(GlyphCellTest, DrawsEveryCodeBitForBitInItsCellAlone) {
  const CellPlace& place = GetParam();
  const int left = (place.column - 1) * 8;
  const int top = (place.row - 1) * 8;
  VideoState state;
  state.mode = ScreenMode::Graphics;
  for (int code = 0; code < 256; ++code) {
    state.pixels.fill(1);
    drawGlyphCell(state, place.row, place.column, static_cast<std::uint8_t>(code));
    const Glyph& shape = glyph(static_cast<std::uint8_t>(code));
    int wrong = 0;
    for (int y = 0; y < VideoState::kHeight; ++y) {
      for (int x = 0; x < VideoState::kWidth; ++x) {
        const bool inCell = x >= left && x < left + 8 && y >= top && y < top + 8;
        const int expected = !inCell ? 1 : ((shape[y - top] & (0x80 >> (x - left))) != 0 ? 3 : 0);
        wrong += state.pixel(x, y) != expected ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "code " << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, GlyphCellTest,
                         ::testing::Values(CellPlace{"TopLeft", 1, 1},
                                           CellPlace{"BottomRight", 25, 40},
                                           CellPlace{"Inside", 13, 21}),
                         CaseName{});

}  // namespace
}  // namespace keldrav
