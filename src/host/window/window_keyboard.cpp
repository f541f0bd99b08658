// The window's keyboard buffer between the window thread and the program thread.
#include "host/window/window_keyboard.h"

#include <chrono>
#include <utility>

#include "host/process/termination_signals.h"

#include "pc/video_memory.h"

namespace keldrav {

namespace {

// A program that keeps checking for keys while it writes nothing waits once this many checks
// in a row found nothing; a key, the close or a wake ends the wait at once.
constexpr int kQuietChecksBeforeWait = 100;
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
  if (!quiet || !keys_.empty()) {
    quietEmptyChecks_ = 0;
  } else if (!closed_ && ++quietEmptyChecks_ >= kQuietChecksBeforeWait) {
    const std::uint64_t wakes = wakes_;
    programWaits_ = true;
    // A termination signal cannot wake this wait: it is looked for a few times a second.
    while (!changed_.wait_for(lock, kSignalLook, [this, wakes] {
      return !keys_.empty() || closed_ || wakes_ != wakes;
    })) {
      if (pendingTerminationSignal() != 0)
        break;
    }
    programWaits_ = false;
    // The key ends the run of checks that found nothing: after it the program takes its
    // time again before it waits, as it does after any other key.
    if (!keys_.empty())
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

void WindowKeyboard::ring() {
  ++bells_;
  wakeWindow_();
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
