// SPDX-License-Identifier: GPL-2.0-or-later
// The window's sharp enlargement done on the processor: the picture enlarged by the whole
// numbers of prescaleFor, every pixel copied, then filtered linearly to the final size, first
// across each picture row, then down between two of them.
#include "host/picture/enlarged_picture.h"

#include <algorithm>
#include <cmath>

namespace keldrav {

PictureEnlarger::PictureEnlarger(int width, int height)
    : width_(width),
      height_(height),
      prescale_(prescaleFor(width, height)),
      across_(tapsAlong(ScreenImage::kWidth * prescale_.across, width)),
      down_(tapsAlong(ScreenImage::kHeight * prescale_.down, height)) {
  for (std::vector<float>& row : smoothed_)
    row.resize(static_cast<std::size_t>(width) * 3);
}

// Pixel centres matched as a renderer does.
std::vector<PictureEnlarger::Tap> PictureEnlarger::tapsAlong(int sourceSize, int size) {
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

PictureEnlarger::Rows PictureEnlarger::rowsShowing(int firstPictureRow, int endPictureRow) const {
  Rows rows{height_, 0};
  for (int row = 0; row < height_; ++row) {
    const Tap& tap = down_[static_cast<std::size_t>(row)];
    const int first = tap.first / prescale_.down;
    const int second = tap.second / prescale_.down;
    const bool shows = (first >= firstPictureRow && first < endPictureRow) ||
                       (tap.weight != 0 && second >= firstPictureRow && second < endPictureRow);
    if (shows) {
      rows.first = std::min(rows.first, row);
      rows.end = row + 1;
    }
  }
  return rows.end == 0 ? Rows{} : rows;
}

// A pixel of the prescaled picture is the base picture's pixel it was copied from.
const std::vector<float>& PictureEnlarger::across(const ScreenImage& picture, int pictureRow,
                                                  int slot) {
  std::vector<float>& row = smoothed_[slot];
  if (smoothedRow_[slot] == pictureRow)
    return row;
  smoothedRow_[slot] = pictureRow;
  const std::uint8_t* source =
      picture.rgb.data() + std::size_t(pictureRow) * ScreenImage::kWidth * 3;
  float* out = row.data();
  for (const Tap& column : across_) {
    const std::uint8_t* left = source + (column.first / prescale_.across) * 3;
    const std::uint8_t* right = source + (column.second / prescale_.across) * 3;
    for (int channel = 0; channel < 3; ++channel) {
      *out++ = static_cast<float>(left[channel]) * (1 - column.weight) +
               static_cast<float>(right[channel]) * column.weight;
    }
  }
  return row;
}

void PictureEnlarger::enlarge(const ScreenImage& picture, Rows rows, std::uint8_t* out,
                              std::size_t pitch) {
  // The rows smoothed across are kept from one call to the next only for the same picture.
  smoothedRow_[0] = smoothedRow_[1] = -1;
  for (int y = rows.first; y < rows.end; ++y, out += pitch) {
    const Tap& tap = down_[static_cast<std::size_t>(y)];
    // The upper row in the slot of its row's parity, so that a row shared by two output rows
    // is smoothed once.
    const int upperRow = tap.first / prescale_.down;
    const int lowerRow = tap.second / prescale_.down;
    const std::vector<float>& top = across(picture, upperRow, upperRow & 1);
    const std::vector<float>& bottom =
        lowerRow == upperRow ? top : across(picture, lowerRow, lowerRow & 1);
    std::uint8_t* pixel = out;
    for (std::size_t index = 0; index < top.size(); ++index) {
      // Never negative, so adding a half in double precision and cutting the fraction rounds
      // half away from zero as lround does.
      const float value = top[index] * (1 - tap.weight) + bottom[index] * tap.weight;
      *pixel++ = static_cast<std::uint8_t>(static_cast<double>(value) + 0.5);
    }
  }
}

RgbPicture enlargePicture(const ScreenImage& picture, int width, int height) {
  PictureEnlarger enlarger(width, height);
  RgbPicture enlarged{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  enlarger.enlarge(picture, {0, height}, enlarged.rgb.data(), std::size_t(width) * 3);
  return enlarged;
}

}  // namespace keldrav
