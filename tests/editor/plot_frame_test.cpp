// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing screen: the order of its steps shows where the labels cut into the box and
// where the grid crosses the labels.
#include "editor/plot_frame.h"

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "pc/font.h"

namespace keldrav {
namespace {

// Whether the pixel at (x, y) of the glyph drawn in text cell (row, column) is set.
bool glyphPixel(std::uint8_t code, int row, int column, int x, int y) {
  // Cells count from 1 and are 8 pixels square: in row 3, column 2, pixel (10, 17) is x 2, y 1 of
  // the glyph. The pixel must lie inside the cell, or the glyph is indexed out of its range.
  const int inX = x - (column - 1) * 8;
  const int inY = y - (row - 1) * 8;
  // The highest bit of a glyph row is its leftmost pixel.
  return (glyph(code)[inY] >> (7 - inX)) & 1;
}

class PlotFrameTest : public testing::Test {
 protected:
  // The fake member is built before this runs, so the frame is drawn from a fresh text screen; the
  // tests then read the copy taken here.
  void SetUp() override {
    drawPlotFrame();
    state = copyVideoState();
  }
  FakeMachine fake;
  VideoState state;
};

TEST_F(PlotFrameTest, IsTheGraphicsScreenInBlueWithPaletteOne) {
  EXPECT_EQ(state.mode, ScreenMode::Graphics);
  EXPECT_EQ(state.background, 1);
  EXPECT_FALSE(state.bright);
  EXPECT_EQ(state.palette, 1);
  EXPECT_EQ(state.cursorRow, 24);
  EXPECT_EQ(state.cursorColumn, 1);
}

TEST_F(PlotFrameTest, TheHeaderFillsRowOne) {
  const std::string header = "presionar <esc>para terminar";
  for (int column = 1; column <= 40; ++column) {
    // The text has 28 characters; the test keeps the index inside it and expects blanks up to
    // column 40.
    const std::uint8_t code = column <= 28 ? static_cast<std::uint8_t>(header[column - 1]) : ' ';
    for (int y = 0; y < 8; ++y) {
      for (int x = (column - 1) * 8; x < column * 8; ++x) {
        ASSERT_EQ(state.pixel(x, y), glyphPixel(code, 1, column, x, y) ? 3 : 0)
            << "column " << column;
      }
    }
  }
}

TEST_F(PlotFrameTest, TheBoxEdgesAndTheGrid) {
  // The top edge is checked from x = 32 because the four cells of the " 25 " label, x 0 to 31 and
  // y 16 to 23, overwrite it further left.
  for (int x = 32; x <= 319; ++x)
    EXPECT_EQ(state.pixel(x, 19), 3) << x;
  for (int x = 19; x <= 319; ++x)
    EXPECT_EQ(state.pixel(x, 180), 3) << x;
  for (int y = 19; y <= 180; ++y)
    EXPECT_EQ(state.pixel(319, y), 3) << y;
  for (int y = 20; y <= 180; ++y)
    EXPECT_EQ(state.pixel(20, y), 3) << "x = 20 runs through the labels";
  for (int y = 30; y <= 170; y += 10) {
    for (int x = 20; x <= 319; ++x)
      ASSERT_EQ(state.pixel(x, y), 3) << x << "," << y;
  }
  for (int x = 20; x <= 300; x += 20) {
    for (int y = 20; y <= 180; ++y)
      ASSERT_EQ(state.pixel(x, y), 3) << x << "," << y;
    // One pixel right of a vertical line, and between the horizontal ones, the background must
    // show.
    EXPECT_EQ(state.pixel(x + 1, 25), 0);
  }
  // The left edge, x = 19, survives only between labels: y = 24 is just below the first label's
  // cells, and y = 40 is in a text row without one.
  EXPECT_EQ(state.pixel(19, 24), 3);
  EXPECT_EQ(state.pixel(19, 40), 3);
}

TEST_F(PlotFrameTest, LabelsCutIntoTheBoxAndTheGridCrossesThem) {
  struct Label {
    int row;
    const char* text;
  };
  const Label labels[] = {{3, " 25 "},  {8, " 20 "}, {12, " 15 "},
                          {16, " 10 "}, {20, " 5 "}, {23, " 0"}};
  for (const Label& label : labels) {
    const std::string text = label.text;
    for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
      const auto code = static_cast<std::uint8_t>(text[column - 1]);
      for (int y = (label.row - 1) * 8; y < label.row * 8; ++y) {
        for (int x = (column - 1) * 8; x < column * 8; ++x) {
          // These pixels are 3 whatever the glyph holds, as the grid is drawn over the labels. For
          // " 20 " in row 8, y 56 to 63, that is the column x = 20 and the line y = 60 from there
          // on. Elsewhere the glyph alone decides, so the box edge at x = 19 is gone where the
          // glyph is blank.
          const bool grid = (x == 20 && y >= 20 && y <= 180) ||
                            (y % 10 == 0 && y >= 30 && y <= 170 && x >= 21) ||
                            (label.row == 23 && y == 180 && x >= 19);
          const int expected = grid || glyphPixel(code, label.row, column, x, y) ? 3 : 0;
          ASSERT_EQ(state.pixel(x, y), expected)
              << "label " << label.text << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PlotFrameTest, ASecondEntryGivesTheSameFrame) {
  {
    VideoAccess video;
    // This pixel is on the grid line y = 150, so it differs from the frame until the second
    // drawing restores its 3.
    video->pixel(150, 150) = 2;
  }
  drawPlotFrame();
  EXPECT_EQ(copyVideoState().pixels, state.pixels);
}

}  // namespace
}  // namespace keldrav
