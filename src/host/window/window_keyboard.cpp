// The window's keyboard buffer between the window thread and the program thread.
#include "host/window/window_keyboard.h"

#include <chrono>
#include <utility>

#include "host/process/termination_signals.h"

#include "pc/video_memory.h"

namespace keldrav {

namespace {

// A termination signal cannot wake a waiting key check: it is looked for this often.
constexpr std::chrono::milliseconds kSignalLook{100};

}  // namespace

WindowKeyboard::WindowKeyboard(std::function<void()> wakeWindow)
    : wakeWindow_(std::move(wakeWindow)) {}

KeyState WindowKeyboard::checkKey(bool quiet) {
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
    while (!changed_.wait_for(lock, kSignalLook, [this, wakes] {
      return !keys_.empty() || closed_ || wakes_ != wakes;
    })) {
      if (pendingTerminationSignal() != 0)
        break;
    }
    programWaits_ = false;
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
      changed_.notify_all();
      return;
    }
  }
  ++bells_;  // the window thread's own: it rings the bells it takes next
}

void WindowKeyboard::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void WindowKeyboard::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++wakes_;
  changed_.notify_all();
}

int WindowKeyboard::takeBells() {
  return bells_.exchange(0);
}

}  // namespace keldrav
