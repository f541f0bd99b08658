// SPDX-License-Identifier: GPL-2.0-or-later
// What a screen last showed of the video memory, to tell when its picture is old: the video
// memory changed, or the blinking characters it shows changed phase. The window and the page
// each keep one.
#pragma once

#include <cstdint>
#include <optional>

#include "host/picture/screen_image.h"

namespace keldrav {

// The CGA blinks text at 16 frames on, 16 off of its 60 Hz picture.
inline constexpr std::uint64_t kBlinkMilliseconds = 267;

// Whether blinking characters show at this time, in milliseconds of a steady clock.
bool blinkVisibleAt(std::uint64_t milliseconds);

class PictureWatch {
 public:
  // Picture rows first to end - 1: the rows that changed at the last refresh.
  struct Rows {
    int first = 0;
    int end = 0;
  };

  // The picture shown is not the video memory as it is, in the blink phase of the moment.
  bool isOld(std::uint64_t now) const;
  // The video memory's picture in the blink phase of the moment, from now on the one shown.
  const ScreenImage& refresh(std::uint64_t now);
  // The picture shown.
  const ScreenImage& image() const { return image_; }
  // The rows of the picture that differ from the one shown before the last refresh: every row
  // after the first refresh and after forget().
  Rows changedRows() const { return changed_; }
  // The colour around the picture shown.
  Rgb border() const { return border_; }
  // Milliseconds until the blinking characters shown change phase; none when none are shown.
  std::optional<std::uint64_t> untilBlink(std::uint64_t now) const;
  // The screen lost what it showed: the next picture is new whatever it holds.
  void forget() { shownOnce_ = false; }

 private:
  ScreenImage image_;
  Rows changed_;
  Rgb border_{};
  std::uint64_t shownChanges_ = 0;
  bool shownOnce_ = false;
  bool shownBlink_ = true;
  bool shownBlinks_ = false;  // the picture shown has blinking characters
};

}  // namespace keldrav
