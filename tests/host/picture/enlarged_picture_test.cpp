// SPDX-License-Identifier: GPL-2.0-or-later
// The saved screen picture: 4:3 as the window shows it, whole-number copies where the size
// allows, smoothing only across the 4:3 stretch, and no stroke lost or doubled.
#include "host/picture/enlarged_picture.h"
#include "host/picture_files/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace keldrav {
namespace {

Rgb pixelOf(const RgbPicture& picture, int x, int y) {
  const std::size_t at = (std::size_t(y) * picture.width + x) * 3;
  return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

// A graphics screen of blue with one line of graphics pixels across (row 100) and one down
// (column 160) in light grey, each one graphics pixel thick: two picture pixels.
ScreenImage crossPicture() {
  VideoState state;
  state.mode = ScreenMode::Graphics;
  state.background = 1;
  state.palette = 1;
  for (int x = 0; x < VideoState::kWidth; ++x)
    state.pixel(x, 100) = 3;
  for (int y = 0; y < VideoState::kHeight; ++y)
    state.pixel(160, y) = 3;
  return renderScreen(state, true);
}

TEST(EnlargedPicture, WholeMultiplesAreCopiesAndTheStretchKeepsEveryStroke) {
  const ScreenImage picture = crossPicture();
  const Rgb blue{0x00, 0x00, 0xAA};
  const Rgb grey{0xAA, 0xAA, 0xAA};
  ASSERT_EQ(picture.at(0, 0), blue);
  ASSERT_EQ(picture.at(0, 200), grey);
  const struct {
    int width, height;
    // Output rows across the line of row 100: wholly grey, and touched by it at all.
    int greyRows, touchedRows;
  } cases[] = {
      {640, 400, 2, 2},   // the picture itself
      {1280, 800, 4, 4},  // doubled both ways, nothing smoothed
      {1280, 960, 3, 6},  // the saved screen: 4:3, smoothed down only
      {1000, 750, 2, 6},  // no whole multiple across either
  };
  for (const auto& [width, height, greyRows, touchedRows] : cases) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const RgbPicture enlarged = enlargePicture(picture, width, height);
    ASSERT_EQ(enlarged.width, width);
    ASSERT_EQ(enlarged.height, height);
    ASSERT_EQ(enlarged.rgb.size(), std::size_t(width) * height * 3);
    EXPECT_EQ(pixelOf(enlarged, 0, 0), blue);
    EXPECT_EQ(pixelOf(enlarged, width - 1, height - 1), blue);
    if (width % 640 == 0 && height % 400 == 0) {
      const int across = width / 640;
      const int down = height / 400;
      for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 5)
          ASSERT_EQ(pixelOf(enlarged, x, y), picture.at(x / across, y / down)) << x << "," << y;
      }
    }
    // The line across: wholly grey rows, and no grey beyond its blurred edges.
    int wholly = 0;
    int touched = 0;
    for (int y = 0; y < height; ++y) {
      const Rgb colour = pixelOf(enlarged, 7, y);
      wholly += colour == grey;
      touched += colour != blue;
    }
    EXPECT_EQ(wholly, greyRows);
    EXPECT_EQ(touched, touchedRows);
    // The line down: as wide on every row, whole multiple or not.
    int firstWidth = -1;
    for (int y = 0; y < height; y += 37) {
      if (y >= height * 200 / 400 - 4 && y <= height * 202 / 400 + 4)
        continue;  // the crossing
      int columns = 0;
      for (int x = 0; x < width; ++x)
        columns += pixelOf(enlarged, x, y) != blue;
      if (firstWidth < 0)
        firstWidth = columns;
      EXPECT_EQ(columns, firstWidth) << "row " << y;
    }
  }
}

TEST(EnlargedPicture, PrtScSavesTheScreenAt1280x960) {
  VideoState state;
  state.mode = ScreenMode::Graphics;
  state.background = 1;
  // A name of its own, as suites of other checkouts may run at the same time.
  std::string path = std::filesystem::temp_directory_path() / "keldrav-enlarged-XXXXXX.png";
  const int descriptor = ::mkstemps(path.data(), 4);
  ASSERT_GE(descriptor, 0);
  std::FILE* file = ::fdopen(descriptor, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writeScreenPicture(state, file));
  ASSERT_EQ(std::fclose(file), 0);
  const auto read = readPng(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 1280);
  EXPECT_EQ(read->height, 960);
  EXPECT_EQ(read->rgb, enlargePicture(renderScreen(state, true), 1280, 960).rgb);
  EXPECT_FALSE(readPng("/nonexistent-keldrav-directory/screen.png"));
}

// A picture with a band of its rows changed: the enlargement changes only in the rows that
// rowsShowing names for the band, and enlarging those rows alone gives them as the whole
// enlargement does. A window that redraws only them shows what a whole redraw would.
TEST(EnlargedPicture, ABandOfChangedRowsIsEnlargedAlone) {
  VideoState state;
  state.mode = ScreenMode::Graphics;
  state.background = 1;
  for (int y = 0; y < VideoState::kHeight; ++y) {
    for (int x = 0; x < VideoState::kWidth; ++x)
      state.pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 4);
  }
  const ScreenImage before = renderScreen(state, true);
  const struct {
    int width, height;
    int firstRow, endRow;  // the picture rows changed
  } cases[] = {
      {640, 480, 0, 16},  {1280, 960, 192, 208}, {1000, 750, 384, 400},
      {1344, 1008, 1, 2}, {2560, 1920, 99, 301}, {300, 200, 50, 51},
  };
  for (const auto& [width, height, firstRow, endRow] : cases) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " rows " +
                 std::to_string(firstRow) + "-" + std::to_string(endRow));
    ScreenImage after = before;
    for (int y = firstRow; y < endRow; ++y) {
      for (int x = 0; x < ScreenImage::kWidth; ++x)
        after.set(x, y, Rgb{0xFF, static_cast<std::uint8_t>(x), 0x55});
    }
    const RgbPicture old = enlargePicture(before, width, height);
    const RgbPicture whole = enlargePicture(after, width, height);
    PictureEnlarger enlarger(width, height);
    const PictureEnlarger::Rows rows = enlarger.rowsShowing(firstRow, endRow);
    ASSERT_LT(rows.first, rows.end);
    const std::size_t pitch = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
      const bool same = std::equal(old.rgb.begin() + y * pitch, old.rgb.begin() + (y + 1) * pitch,
                                   whole.rgb.begin() + y * pitch);
      EXPECT_TRUE(same || (y >= rows.first && y < rows.end)) << "row " << y;
    }
    std::vector<std::uint8_t> band(pitch * (rows.end - rows.first));
    enlarger.enlarge(after, rows, band.data(), pitch);
    EXPECT_TRUE(std::equal(band.begin(), band.end(), whole.rgb.begin() + rows.first * pitch));
  }
}

}  // namespace
}  // namespace keldrav
