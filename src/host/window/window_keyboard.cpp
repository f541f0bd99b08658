// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keyboard buffer between the window thread and the program thread.
#include "host/window/window_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "host/process/end_request.h"

#include "pc/video_memory.h"

namespace keldrav {

WindowKeyboard::WindowKeyboard(std::function<void()> wakeWindow)
    : wakeWindow_(std::move(wakeWindow)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "the window's key pipe");
  changedRead_ = ends[0];
  changedWrite_ = ends[1];
}

WindowKeyboard::~WindowKeyboard() {
  ::close(changedRead_);
  ::close(changedWrite_);
}

void WindowKeyboard::notifyChange() {
  const char byte = 0;
  (void)!::write(changedWrite_, &byte, 1);  // a full pipe wakes the check already
}

KeyState WindowKeyboard::checkKey(bool quiet) {
  ++checks_;
  // The program checks for keys after what it draws, so this is where the window learns that
  // there is a new picture to show.
  const std::uint64_t changes = videoChanges();
  if (changes != toldChanges_) {
    toldChanges_ = changes;
    wakeWindow_();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // A key, the close or a wake ends the wait at once.
  if (!closed_ && keys_.checkWaits(quiet)) {
    const std::uint64_t wakes = wakes_;
    programWaits_ = true;
    // Asleep without a timeout, so a waiting program costs nothing: the pipe or a termination
    // signal ends the sleep (a signal the run has not yet heard of ends it by its exception).
    struct WaitEnd {
      std::atomic<bool>& waits;
      ~WaitEnd() { waits = false; }
    } waitEnd{programWaits_};
    while (keys_.empty() && !closed_ && wakes_ == wakes) {
      lock.unlock();
      const bool waited = waitUntilReadable(changedRead_);
      char bytes[64];
      while (::read(changedRead_, bytes, sizeof bytes) > 0) {
      }
      lock.lock();
      if (!waited)
        break;
    }
    keys_.waitEnded();
  }
  if (closed_)
    return KeyState::Shutdown;
  return keys_.empty() ? KeyState::Empty : KeyState::Waiting;
}

KeyPress WindowKeyboard::takeKey() {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.take();
}

void WindowKeyboard::discardKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.clear();
}

void WindowKeyboard::ring() {
  ++bells_;
  wakeWindow_();
}

void WindowKeyboard::press(KeyPress key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.push(key)) {
      notifyChange();
      return;
    }
  }
  ++bells_;  // the window thread's own: it rings the bells it takes next
}

void WindowKeyboard::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  notifyChange();
}

void WindowKeyboard::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++wakes_;
  notifyChange();
}

int WindowKeyboard::takeBells() {
  return bells_.exchange(0);
}

}  // namespace keldrav
