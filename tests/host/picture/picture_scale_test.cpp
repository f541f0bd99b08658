// SPDX-License-Identifier: GPL-2.0-or-later
// The window's sizes: the default window fits the screen at a whole multiple, and at any size
// the picture is 4:3, centred, and prescaled by whole numbers that never pass its final size.
#include "host/picture/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace keldrav {
namespace {

TEST(PictureScale, TheDefaultWindowIsTheLargestWholeMultipleThatFits) {
  const struct {
    std::optional<int> asked;
    int usableWidth, usableHeight;
    int scale;
  } cases[] = {
      {std::nullopt, 1024, 768, 1},
      {std::nullopt, 1920, 1053, 2},
      {std::nullopt, 1920, 1007, 1},
      {std::nullopt, 3840, 2160, 4},
      {std::nullopt, 640, 480, 1},
      {3, 1920, 1053, 2},
      {1, 3840, 2160, 1},
      {16, 100000, 100000, 16},
  };
  for (const auto& [asked, usableWidth, usableHeight, scale] : cases) {
    SCOPED_TRACE(std::to_string(usableWidth) + "x" + std::to_string(usableHeight));
    EXPECT_EQ(fittingScale(asked, usableWidth, usableHeight), scale);
  }
  EXPECT_EQ(windowWidth(2), 1344);
  EXPECT_EQ(windowHeight(2), 1008);
}

TEST(PictureScale, EverySizeIsFourToThreeCentredAndPrescaledByWholeNumbers) {
  // At the window's own sizes the picture is exactly 640N x 480N: the prescale across is the
  // final size, and only the 4:3 stretch down is smoothed.
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    const PictureScale shown = scalePicture(windowWidth(scale), windowHeight(scale));
    EXPECT_EQ(shown.width, 640 * scale);
    EXPECT_EQ(shown.height, 480 * scale);
    EXPECT_EQ(shown.across, scale);
    EXPECT_EQ(shown.down, 480 * scale / 400);
  }
  const struct {
    int width, height;
  } outputs[] = {{830, 600}, {1024, 768}, {1920, 1080}, {3840, 2160}, {300, 200}, {2000, 500}};
  for (const auto& [width, height] : outputs) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const PictureScale shown = scalePicture(width, height);
    EXPECT_NEAR(shown.width * 3.0, shown.height * 4.0, 4.0);
    EXPECT_LE(shown.width, width);
    EXPECT_LE(shown.height, height);
    EXPECT_LE(std::abs(2 * shown.x + shown.width - width), 1);
    EXPECT_LE(std::abs(2 * shown.y + shown.height - height), 1);
    EXPECT_GE(shown.across, 1);
    EXPECT_GE(shown.down, 1);
    // The largest whole numbers that do not pass the final size (or 1 below 640x400).
    EXPECT_TRUE(shown.across == 1 || 640 * shown.across <= shown.width);
    EXPECT_GT(640 * (shown.across + 1), shown.width);
    EXPECT_TRUE(shown.down == 1 || 400 * shown.down <= shown.height);
    EXPECT_GT(400 * (shown.down + 1), shown.height);
  }
}

}  // namespace
}  // namespace keldrav
