// SPDX-License-Identifier: GPL-2.0-or-later
// The window's sharp enlargement done on the processor: the picture enlarged by the whole
// numbers of prescaleFor, every pixel copied, then filtered linearly to the final size.
#include "host/picture/enlarged_picture.h"

#include <algorithm>
#include <cmath>

#include "host/picture/picture_scale.h"

namespace keldrav {
namespace {

// Where a linear filter takes one output pixel from along one axis of the prescaled picture:
// the two neighbours and the weight of the second, pixel centres matched as a renderer does.
struct Tap {
  int first = 0;
  int second = 0;
  float weight = 0;
};

std::vector<Tap> tapsAlong(int sourceSize, int size) {
  std::vector<Tap> taps(static_cast<std::size_t>(size));
  for (int index = 0; index < size; ++index) {
    const float centre = (static_cast<float>(index) + 0.5f) * static_cast<float>(sourceSize) /
                             static_cast<float>(size) -
                         0.5f;
    const float clamped = std::clamp(centre, 0.0f, static_cast<float>(sourceSize - 1));
    Tap& tap = taps[static_cast<std::size_t>(index)];
    tap.first = static_cast<int>(std::floor(clamped));
    tap.second = std::min(tap.first + 1, sourceSize - 1);
    tap.weight = clamped - static_cast<float>(tap.first);
  }
  return taps;
}

}  // namespace

RgbPicture enlargePicture(const ScreenImage& picture, int width, int height) {
  const Prescale prescale = prescaleFor(width, height);
  const std::vector<Tap> across = tapsAlong(ScreenImage::kWidth * prescale.across, width);
  const std::vector<Tap> down = tapsAlong(ScreenImage::kHeight * prescale.down, height);
  // A pixel of the prescaled picture is the base picture's pixel it was copied from.
  auto prescaled = [&](int x, int y, int channel) {
    const int index = ((y / prescale.down) * ScreenImage::kWidth + x / prescale.across) * 3;
    return static_cast<float>(picture.rgb[static_cast<std::size_t>(index + channel)]);
  };
  RgbPicture enlarged{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  std::uint8_t* out = enlarged.rgb.data();
  for (const Tap& row : down) {
    for (const Tap& column : across) {
      for (int channel = 0; channel < 3; ++channel) {
        const float top = prescaled(column.first, row.first, channel) * (1 - column.weight) +
                          prescaled(column.second, row.first, channel) * column.weight;
        const float bottom = prescaled(column.first, row.second, channel) * (1 - column.weight) +
                             prescaled(column.second, row.second, channel) * column.weight;
        *out++ =
            static_cast<std::uint8_t>(std::lround(top * (1 - row.weight) + bottom * row.weight));
      }
    }
  }
  return enlarged;
}

}  // namespace keldrav
