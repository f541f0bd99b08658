// SPDX-License-Identifier: GPL-2.0-or-later
// The icon at every installed size: its own size, only the drawing screen's colours, and a
// wave that runs unbroken across, each column of it joined to the next.
#include "host/picture/icon_image.h"

#include <gtest/gtest.h>

#include "host/picture/screen_image.h"

namespace keldrav {
namespace {

TEST(IconImage, EverySizeIsSharpAndTheWaveUnbroken) {
  const Rgb blue = cgaColour(1);
  const Rgb grey = cgaColour(7);
  const Rgb wave = cgaColour(13);
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const IconImage icon = drawIcon(size);
    ASSERT_EQ(icon.size, size);
    ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size * size * 4));
    auto at = [&](int x, int y) {
      const std::uint8_t* pixel = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      EXPECT_EQ(pixel[3], 255);
      return Rgb{pixel[0], pixel[1], pixel[2]};
    };
    int previousTop = -1;
    int previousBottom = -1;
    for (int x = 0; x < size; ++x) {
      int top = -1;
      int bottom = -1;
      for (int y = 0; y < size; ++y) {
        const Rgb colour = at(x, y);
        ASSERT_TRUE(colour == blue || colour == grey || colour == wave) << x << "," << y;
        if (colour == wave) {
          top = top < 0 ? y : top;
          bottom = y;
        }
      }
      ASSERT_GE(top, 0) << "no wave in column " << x;
      if (previousTop >= 0) {
        EXPECT_LE(top, previousBottom + 1) << "a gap before column " << x;
        EXPECT_GE(bottom, previousTop - 1) << "a gap before column " << x;
      }
      previousTop = top;
      previousBottom = bottom;
    }
  }
}

}  // namespace
}  // namespace keldrav
