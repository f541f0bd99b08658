// The one video memory of the program, shared with the host's display thread under a lock.
#include "pc/video_memory.h"

namespace keldrav {

namespace {
std::recursive_mutex videoMutex;
VideoState videoMemory;
}  // namespace

std::uint8_t VideoState::visiblePixel(int x, int y) const {
  const std::uint8_t value = pixel(x, y);
  if (!cursorMarkShown || mode != ScreenMode::Graphics || cursorColumn > kGraphicsColumns) {
    return value;
  }
  const int cellLeft = (cursorColumn - 1) * 8;
  const int cellTop = (cursorRow - 1) * 8;
  const int markTop = cursorMarkInsert ? cellTop + 4 : cellTop;
  const bool inMark = x >= cellLeft && x < cellLeft + 8 && y >= markTop && y < cellTop + 8;
  return inMark ? static_cast<std::uint8_t>(3 - value) : value;
}

VideoAccess::VideoAccess() : guard_(videoMutex), state_(videoMemory) {}

VideoAccess::~VideoAccess() {
  if (changed_)
    ++state_.changes;
}

VideoState copyVideoState() {
  std::lock_guard<std::recursive_mutex> guard(videoMutex);
  return videoMemory;
}

std::uint64_t videoChanges() {
  std::lock_guard<std::recursive_mutex> guard(videoMutex);
  return videoMemory.changes;
}

void resetVideoState() {
  std::lock_guard<std::recursive_mutex> guard(videoMutex);
  videoMemory = VideoState{};
}

}  // namespace keldrav
