// SPDX-License-Identifier: GPL-2.0-or-later
// The one video memory of the program, shared with the host's display thread under a lock.
#include "pc/video_memory.h"

#include <atomic>
#include <memory>

namespace keldrav {

namespace {
std::recursive_mutex videoMutex;
VideoState videoMemory;
// The change counter again, readable without the lock: the program reads it at every key
// check, and a lock there would cost more than a whole pass of the player.
std::atomic<std::uint64_t> publishedChanges{0};
// Set only while the program's thread is not running, so the thread's start and end order it.
bool videoShared = false;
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

VideoAccess::VideoAccess() : guard_(videoMutex, std::defer_lock), state_(videoMemory) {
  if (videoShared)
    guard_.lock();
}

VideoAccess::~VideoAccess() {
  if (changed_)
    publishedChanges.store(++state_.changes, std::memory_order_release);
}

SharedVideoMemory::SharedVideoMemory() {
  videoShared = true;
}

SharedVideoMemory::~SharedVideoMemory() {
  videoShared = false;
}

VideoState copyVideoState() {
  std::lock_guard<std::recursive_mutex> guard(videoMutex);
  return videoMemory;
}

std::uint64_t videoChanges() {
  return publishedChanges.load(std::memory_order_acquire);
}

void resetVideoState() {
  std::lock_guard<std::recursive_mutex> guard(videoMutex);
  // Made afresh in place: an assignment would build the fresh state on the stack first.
  std::destroy_at(&videoMemory);
  std::construct_at(&videoMemory);
  publishedChanges.store(0, std::memory_order_release);
}

}  // namespace keldrav
