// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keyboard as the program sees it: the PC's keyboard buffer, filled by the window
// thread and read by the program thread, and the bells the program asks for.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "host/machine/bell.h"
#include "host/machine/key_buffer.h"
#include "host/machine/key_source.h"

namespace keldrav {

// The bells travel the same way as the keys, between the two threads: the window thread rings
// them.
class WindowKeyboard : public KeySource, public Bell {
 public:
  // wakeWindow is called on the program thread when the window thread has something to show
  // or sound: the screen changed, or a bell was asked for. It must not block.
  explicit WindowKeyboard(std::function<void()> wakeWindow = [] {});
  ~WindowKeyboard();
  WindowKeyboard(const WindowKeyboard&) = delete;
  WindowKeyboard& operator=(const WindowKeyboard&) = delete;

  // The program thread's side. After the window is closed every check finds Shutdown. A
  // program that keeps checking with nothing else to do waits in the check until a key, the
  // close, a wake or a termination signal arrives.
  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;
  void ring() override;

  // The window thread's side.
  void press(KeyPress key);
  void close();
  // Ends a waiting check without a key: the window changed its size.
  void wake();
  // The bells asked for since the last call.
  int takeBells();
  // The program thread waits in a key check, so it changes nothing until the next key, close
  // or wake.
  bool programWaits() const { return programWaits_; }
  // How many key checks the program has made: one that keeps checking wakes the window itself
  // for each new picture (the wake function), so the window need not look for one.
  std::uint64_t checks() const { return checks_; }

 private:
  // Something the waiting check looks at changed: one byte into the pipe, which the check
  // waits on together with the termination signals.
  void notifyChange();

  std::function<void()> wakeWindow_;
  std::mutex mutex_;
  int changedRead_ = -1;
  int changedWrite_ = -1;
  KeyBuffer keys_;  // held under mutex_
  bool closed_ = false;
  std::uint64_t wakes_ = 0;
  std::atomic<int> bells_{0};
  std::atomic<bool> programWaits_{false};
  std::atomic<std::uint64_t> checks_{0};
  // The program thread's alone.
  std::uint64_t toldChanges_ = 0;  // the screen's change count the window was last woken for
};

}  // namespace keldrav
