// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's picture enlarged to 4:3 as the window shows it, for the pictures a person
// saves and for a window drawn on the processor: whole-number enlargement with every pixel
// copied, then linear smoothing to the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/picture/picture_scale.h"
#include "host/picture/screen_image.h"

namespace keldrav {

// The size PrtSc saves at: the 4:3 picture at twice the base picture's width, 1280x960.
constexpr int kSavedScreenScale = 2;

// The 640x400 picture enlarged to one size, a band of rows at a time, so that a changed part
// of the picture is enlarged alone.
class PictureEnlarger {
 public:
  PictureEnlarger(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // The enlarged rows that show anything of the picture's rows first to end - 1, as the
  // first such row and one past the last.
  struct Rows {
    int first = 0;
    int end = 0;
  };
  Rows rowsShowing(int firstPictureRow, int endPictureRow) const;
  // The enlarged rows rows.first to rows.end - 1 of the picture, three bytes a pixel, each row
  // at pitch bytes after the one before it.
  void enlarge(const ScreenImage& picture, Rows rows, std::uint8_t* out, std::size_t pitch);

 private:
  // Where a linear filter takes one output pixel from along one axis of the prescaled
  // picture: the two neighbours and the weight of the second.
  struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0;
  };
  static std::vector<Tap> tapsAlong(int sourceSize, int size);
  const std::vector<float>& across(const ScreenImage& picture, int pictureRow, int slot);

  int width_;
  int height_;
  Prescale prescale_;
  std::vector<Tap> across_;
  std::vector<Tap> down_;
  // Two picture rows smoothed across, and which rows they are.
  std::vector<float> smoothed_[2];
  int smoothedRow_[2] = {-1, -1};
};

// The 640x400 picture at width x height, as the window draws it at that size.
RgbPicture enlargePicture(const ScreenImage& picture, int width, int height);

}  // namespace keldrav
