// SPDX-License-Identifier: GPL-2.0-or-later
// The picture a screen shows, and when it is old.
#include "host/picture/picture_watch.h"

#include "pc/video_memory.h"

namespace keldrav {

bool blinkVisibleAt(std::uint64_t milliseconds) {
  return (milliseconds / kBlinkMilliseconds) % 2 == 0;
}

bool PictureWatch::isOld(std::uint64_t now) const {
  return !shownOnce_ || videoChanges() != shownChanges_ ||
         (shownBlinks_ && blinkVisibleAt(now) != shownBlink_);
}

const ScreenImage& PictureWatch::refresh(std::uint64_t now) {
  const bool blinkVisible = blinkVisibleAt(now);
  const VideoState state = copyVideoState();
  image_ = renderScreen(state, blinkVisible);
  border_ = borderColour(state);
  shownChanges_ = state.changes;
  shownOnce_ = true;
  shownBlink_ = blinkVisible;
  shownBlinks_ = hasBlinkingText(state);
  return image_;
}

std::optional<std::uint64_t> PictureWatch::untilBlink(std::uint64_t now) const {
  if (!shownBlinks_)
    return std::nullopt;
  return kBlinkMilliseconds - now % kBlinkMilliseconds;
}

}  // namespace keldrav
