// The window's keyboard buffer between the window thread and the program thread.
#include "host/window/window_keyboard.h"

#include <chrono>

namespace keldrav {

namespace {

// A program that keeps checking for keys with nothing else to do rests between checks, up
// to 1 ms each, once this many checks in a row found nothing; a key ends the rest at once.
constexpr int kQuietChecksBeforeRest = 100;
constexpr std::chrono::milliseconds kRest{1};

}  // namespace

KeyState WindowKeyboard::checkKey(bool quiet) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (quiet && keys_.empty() && !closed_) {
    if (++quietEmptyChecks_ >= kQuietChecksBeforeRest) {
      changed_.wait_for(lock, kRest, [this] { return !keys_.empty() || closed_; });
    }
  } else {
    quietEmptyChecks_ = 0;
  }
  if (closed_)
    return KeyState::Shutdown;
  return keys_.empty() ? KeyState::Empty : KeyState::Waiting;
}

KeyPress WindowKeyboard::takeKey() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keys_.empty())
    return {};
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowKeyboard::discardKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.clear();
}

void WindowKeyboard::bell() {
  ++bells_;
}

void WindowKeyboard::press(KeyPress key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.size() < kBufferSize) {
      keys_.push_back(key);
      changed_.notify_all();
      return;
    }
  }
  bell();
}

void WindowKeyboard::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

int WindowKeyboard::takeBells() {
  return bells_.exchange(0);
}

}  // namespace keldrav
