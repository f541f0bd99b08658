// SPDX-License-Identifier: GPL-2.0-or-later
// The picture a screen shows, and when it is old.
#include "host/picture/picture_watch.h"

#include <cstring>
#include <utility>

#include "pc/video_memory.h"

namespace keldrav {

// Tells when the shown picture is out of date and redraws it. refresh() stores the change count
// and blink phase it drew with, and isOld() compares them with the current ones. Until the first
// refresh() the picture counts as old.
bool blinkVisibleAt(std::uint64_t milliseconds) {
  return (milliseconds / kBlinkMilliseconds) % 2 == 0;
}

namespace {

bool sameRow(const ScreenImage& a, const ScreenImage& b, int row) {
  const std::size_t bytes = ScreenImage::kWidth * 3;
  return std::memcmp(a.rgb.data() + row * bytes, b.rgb.data() + row * bytes, bytes) == 0;
}

// From the first row that differs to the last, or none.
PictureWatch::Rows differingRows(const ScreenImage& before, const ScreenImage& after) {
  int first = 0;
  while (first < ScreenImage::kHeight && sameRow(before, after, first))
    ++first;
  int end = ScreenImage::kHeight;
  // Equal pictures stop at end == first, an empty band; changes in rows 10 and 20 give {10, 21}.
  while (end > first && sameRow(before, after, end - 1))
    --end;
  return {first, end};
}

}  // namespace

bool PictureWatch::isOld(std::uint64_t now) const {
  return !shownOnce_ || videoChanges() != shownChanges_ ||
         (shownBlinks_ && blinkVisibleAt(now) != shownBlink_);
}

const ScreenImage& PictureWatch::refresh(std::uint64_t now) {
  const bool blinkVisible = blinkVisibleAt(now);
  const VideoState state = copyVideoState();
  ScreenImage image = renderScreen(state, blinkVisible);
  // Must come before the move below, which overwrites the old picture.
  changed_ = shownOnce_ ? differingRows(image_, image) : Rows{0, ScreenImage::kHeight};
  image_ = std::move(image);
  border_ = borderColour(state);
  // The copied state's count, so a change made during drawing still leaves the picture old.
  shownChanges_ = state.changes;
  shownOnce_ = true;
  shownBlink_ = blinkVisible;
  shownBlinks_ = hasBlinkingText(state);
  return image_;
}

std::optional<std::uint64_t> PictureWatch::untilBlink(std::uint64_t now) const {
  if (!shownBlinks_)
    return std::nullopt;
  // Never 0: exactly at a flip, a whole period remains.
  return kBlinkMilliseconds - now % kBlinkMilliseconds;
}

}  // namespace keldrav
