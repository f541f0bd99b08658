// SPDX-License-Identifier: GPL-2.0-or-later
// The picture of the video memory: CGA colours, palettes, text attributes, blink, the
// cursor marks, and the PNG file.
#include "host/picture/screen_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/picture_files/png_file.h"
#include "pc/font.h"

namespace keldrav {
namespace {

// Renders small hand-made video states and compares single pixels of the 640x400 image with the
// colours expected. Each test gets its own VideoState from the fixture, sets mode, cells, colours
// or cursor, and calls renderScreen, whose second argument says whether blinking characters are in
// their shown phase. The text tests take the glyph columns to look at from the font itself, so
// they hold for whatever shape the character has. The last test writes a PNG file, reads it back
// through libpng and compares it with a direct render.
constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kGreen{0x00, 0xAA, 0x00};
constexpr Rgb kCyan{0x00, 0xAA, 0xAA};
constexpr Rgb kRed{0xAA, 0x00, 0x00};
constexpr Rgb kMagenta{0xAA, 0x00, 0xAA};
constexpr Rgb kBrown{0xAA, 0x55, 0x00};
constexpr Rgb kLightGrey{0xAA, 0xAA, 0xAA};
constexpr Rgb kLightGreen{0x55, 0xFF, 0x55};
constexpr Rgb kLightCyan{0x55, 0xFF, 0xFF};
constexpr Rgb kLightRed{0xFF, 0x55, 0x55};
constexpr Rgb kLightMagenta{0xFF, 0x55, 0xFF};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

class ScreenImageTest : public testing::Test {
 protected:
  VideoState& graphics() {
    state_->mode = ScreenMode::Graphics;
    return *state_;
  }
  // Sets no mode, so the text tests rely on a new VideoState starting in text mode.
  VideoState& text() { return *state_; }

  // A text cell's pixel (0-7 across, 0-7 scan lines) in the image: both of its rows.
  static void expectCellPixel(const ScreenImage& image, int row, int column, int x, int line,
                              Rgb colour) {
    const int left = (column - 1) * 8 + x;
    const int top = ((row - 1) * 8 + line) * 2;
    EXPECT_EQ(image.at(left, top), colour)
        << "cell " << row << "," << column << " x " << x << " line " << line;
    EXPECT_EQ(image.at(left, top + 1), colour);
  }

  // A pixel of the glyph that is set, and one that is not, on the given scan line.
  static std::pair<int, int> setAndClearColumns(std::uint8_t character, int line) {
    // Later matches overwrite earlier ones, so the rightmost column of each kind is returned. One
    // of the two stays -1 when the scan line is wholly set or wholly clear, and would then point
    // into the cell to the left, so callers need a line that has both.
    int set = -1;
    int clear = -1;
    for (int x = 0; x < 8; ++x) {
      ((glyph(character)[line] & (0x80 >> x)) != 0 ? set : clear) = x;
    }
    return {set, clear};
  }

  std::unique_ptr<VideoState> state_ = std::make_unique<VideoState>();
};

// The first colour repeats the background, which pixel value 0 shows; palette and bright choose
// the other three.
struct PaletteCase {
  std::uint8_t background;
  bool bright;
  std::uint8_t palette;
  Rgb colours[4];  // of pixel values 0 to 3
};

TEST_F(ScreenImageTest, GraphicsColoursFollowPaletteBrightnessAndBackground) {
  const PaletteCase cases[] = {
      {2, false, 0, {kGreen, kGreen, kRed, kBrown}},
      {1, false, 1, {kBlue, kCyan, kMagenta, kLightGrey}},
      {11, true, 0, {kLightCyan, kLightGreen, kLightRed, kYellow}},
      {15, true, 0, {kWhite, kLightGreen, kLightRed, kYellow}},
      {0, true, 1, {kBlack, kLightCyan, kLightMagenta, kWhite}},
  };
  VideoState& state = graphics();
  // The four pixels are set once, at x 10 to 13, and keep their values through all the cases; only
  // the colour settings change between renders.
  for (std::uint8_t value = 0; value < 4; ++value)
    state.pixel(10 + value, 20) = value;
  for (const PaletteCase& c : cases) {
    state.background = c.background;
    state.bright = c.bright;
    state.palette = c.palette;
    const ScreenImage image = renderScreen(state, true);
    for (int value = 0; value < 4; ++value) {
      const int x = 2 * (10 + value);
      EXPECT_EQ(image.at(x, 40), c.colours[value])
          << "background " << int{c.background} << " palette " << int{c.palette} << " value "
          << value;
      EXPECT_EQ(image.at(x + 1, 41), c.colours[value]);  // each pixel is 2x2
    }
  }
}

TEST_F(ScreenImageTest, GraphicsPixelsAreDoubledBothWays) {
  VideoState& state = graphics();
  state.palette = 1;
  // The last pixel of the 320x200 screen, which must fill the image's last two columns and rows.
  state.pixel(319, 199) = 3;
  const ScreenImage image = renderScreen(state, true);
  for (int x : {638, 639}) {
    for (int y : {398, 399})
      EXPECT_EQ(image.at(x, y), kLightGrey);
  }
  // Column 637 belongs to pixel 318 and row 397 to pixel row 198, both still 0, so the doubled
  // pixel must not spill to the left or upwards.
  EXPECT_EQ(image.at(637, 399), kBlack);
  EXPECT_EQ(image.at(639, 397), kBlack);
}

// The line input's mark on the graphics screen: the cell under the cursor inverted, its
// lower half in insert mode.
TEST_F(ScreenImageTest, GraphicsCursorMarkInvertsTheCell) {
  VideoState& state = graphics();
  state.palette = 1;
  state.cursorRow = 2;
  state.cursorColumn = 3;  // pixels x 16-23, y 8-15
  state.cursorMarkShown = true;
  const ScreenImage overwrite = renderScreen(state, true);
  EXPECT_EQ(overwrite.at(2 * 16, 2 * 8), kLightGrey);  // value 0 shown as 3
  EXPECT_EQ(overwrite.at(2 * 23, 2 * 15), kLightGrey);
  EXPECT_EQ(overwrite.at(2 * 24, 2 * 8), kBlack);  // the next cell
  // The mark stays shown and only its shape changes. The lower half starts at pixel row 12, so row
  // 11 is the last one left alone.
  state.cursorMarkInsert = true;
  const ScreenImage insert = renderScreen(state, true);
  EXPECT_EQ(insert.at(2 * 16, 2 * 11), kBlack);  // upper half untouched
  EXPECT_EQ(insert.at(2 * 16, 2 * 12), kLightGrey);
}

TEST_F(ScreenImageTest, TextCellsShowTheirCharacterInTheAttributeColours) {
  VideoState& state = text();
  state.cell(3, 5) = {'A', 0x1E};  // yellow on blue
  state.cell(3, 6) = {'A', 0xF4};  // red on light grey, blinking: background is bits 4-6
  // The 0xF4 cell needs the shown phase: in the hidden one its red glyph pixels would take the
  // light grey of the background.
  const ScreenImage image = renderScreen(state, true);
  const auto [set, clear] = setAndClearColumns('A', 2);
  expectCellPixel(image, 3, 5, set, 2, kYellow);
  expectCellPixel(image, 3, 5, clear, 2, kBlue);
  expectCellPixel(image, 3, 6, set, 2, kRed);
  expectCellPixel(image, 3, 6, clear, 2, kLightGrey);
  expectCellPixel(image, 1, 1, 0, 0, kBlack);  // a blank grey-on-black cell
}

TEST_F(ScreenImageTest, BlinkingTextVanishesInTheHiddenPhase) {
  VideoState& state = text();
  state.cell(1, 1) = {'A', 0x9E};  // blinking yellow on blue
  state.cell(1, 2) = {'A', 0x1E};  // the same, steady
  const auto [set, clear] = setAndClearColumns('A', 2);
  const ScreenImage hidden = renderScreen(state, false);
  // A hidden character leaves its cell's own background, blue here, and not black.
  expectCellPixel(hidden, 1, 1, set, 2, kBlue);
  expectCellPixel(hidden, 1, 2, set, 2, kYellow);
  const ScreenImage shown = renderScreen(state, true);
  expectCellPixel(shown, 1, 1, set, 2, kYellow);
}

TEST_F(ScreenImageTest, TextCursorShowsScanLinesOfItsCell) {
  VideoState& state = text();
  state.cell(24, 10) = {' ', 0x4F};  // white on red
  state.cursorRow = 24;
  state.cursorColumn = 10;
  // Image row 383 is the lowest of text row 24, where the overwrite mark would be if it were
  // shown.
  EXPECT_EQ(renderScreen(state, true).at(9 * 8, 23 * 16 + 15), kRed);  // no mark: no cursor

  state.cursorMarkShown = true;
  const ScreenImage overwrite = renderScreen(state, true);
  expectCellPixel(overwrite, 24, 10, 0, 7, kWhite);
  expectCellPixel(overwrite, 24, 10, 7, 7, kWhite);
  expectCellPixel(overwrite, 24, 10, 0, 6, kRed);

  state.cursorMarkInsert = true;
  const ScreenImage insert = renderScreen(state, true);
  expectCellPixel(insert, 24, 10, 3, 4, kWhite);
  expectCellPixel(insert, 24, 10, 3, 3, kRed);

  state.cursorColumn = 81;  // one past the last column: no cell to mark
  // Insert mode is still on, so a mark pushed back to column 80 would cover this scan line in that
  // cell's grey.
  expectCellPixel(renderScreen(state, true), 24, 80, 0, 7, kBlack);
}

TEST_F(ScreenImageTest, BorderIsTheBorderColourInTextAndTheBackgroundInGraphics) {
  VideoState& state = text();
  // Both fields are set, to different colours, so each mode's answer shows which one was read.
  state.border = 12;
  state.background = 1;
  EXPECT_EQ(borderColour(state), kLightRed);
  state.mode = ScreenMode::Graphics;
  EXPECT_EQ(borderColour(state), kBlue);
}

Rgb pngPixel(const std::vector<std::uint8_t>& rgb, int x, int y) {
  // Three bytes a pixel and no padding between rows: 639,399 starts at (399 * 640 + 639) * 3 =
  // 767997, the last three of 768000 bytes.
  const std::size_t at = (static_cast<std::size_t>(y) * ScreenImage::kWidth + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

TEST_F(ScreenImageTest, PngHoldsThePictureWithBlinkingTextShown) {
  VideoState& state = text();
  state.cell(1, 1) = {'A', 0x9E};
  state.cell(25, 80) = {0xDB, 0x0C};  // a full block in light red, bottom right
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "keldrav-screen-image-test.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writePng(state, file));
  // Buffered bytes may reach the file only at the close, so its result is checked, and the file is
  // read by name only after it.
  ASSERT_EQ(std::fclose(file), 0);

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 400u);
  // The format is chosen after the header is read and before PNG_IMAGE_SIZE, which works out the
  // buffer's size from it.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0);
  std::filesystem::remove(path);

  // The blinking cell 1,1 makes this comparison fail if the file was drawn in the hidden phase.
  EXPECT_EQ(rgb, renderScreen(state, true).rgb);
  EXPECT_EQ(pngPixel(rgb, 639, 399), kLightRed);
}

}  // namespace
}  // namespace keldrav
