// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's sizes in the window, on the page's canvas and in saved screen pictures, worked
// out from the picture's own.
#include "host/picture/picture_scale.h"

#include <algorithm>

#include "host/picture/screen_image.h"

namespace keldrav {

namespace {

// The 640x400 picture is shown at 4:3, 640x480 at prescale 1, inside a border a fortieth of
// its size on each side.
constexpr int kShownWide = ScreenImage::kWidth;
constexpr int kShownHigh = ScreenImage::kWidth * 3 / 4;
constexpr int kBorderWide = kShownWide / 40;
constexpr int kBorderHigh = kShownHigh / 40;
constexpr int kOutputWide = kShownWide + 2 * kBorderWide;
constexpr int kOutputHigh = kShownHigh + 2 * kBorderHigh;
constexpr int kLargestScale = 16;

}  // namespace

PictureScale scalePicture(int outputWidth, int outputHeight) {
  const double unit = std::min(static_cast<double>(outputWidth) / kOutputWide,
                               static_cast<double>(outputHeight) / kOutputHigh);
  PictureScale scale;
  scale.width = std::max(1, static_cast<int>(kShownWide * unit + 0.5));
  scale.height = std::max(1, static_cast<int>(kShownHigh * unit + 0.5));
  scale.x = (outputWidth - scale.width) / 2;
  scale.y = (outputHeight - scale.height) / 2;
  const Prescale prescale = prescaleFor(scale.width, scale.height);
  scale.across = prescale.across;
  scale.down = prescale.down;
  return scale;
}

Prescale prescaleFor(int width, int height) {
  return {std::max(1, width / ScreenImage::kWidth), std::max(1, height / ScreenImage::kHeight)};
}

int shownWidth(int scale) {
  return kShownWide * scale;
}

int shownHeight(int scale) {
  return kShownHigh * scale;
}

int windowWidth(int scale) {
  return kOutputWide * scale;
}

int windowHeight(int scale) {
  return kOutputHigh * scale;
}

int fittingScale(std::optional<int> asked, int usableWidth, int usableHeight) {
  int scale = std::clamp(asked.value_or(kLargestScale), 1, kLargestScale);
  while (scale > 1 && (windowWidth(scale) > usableWidth || windowHeight(scale) > usableHeight))
    --scale;
  return scale;
}

}  // namespace keldrav
