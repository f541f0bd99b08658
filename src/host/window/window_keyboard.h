// The window's keyboard as the program sees it: the PC's keyboard buffer, filled by the window
// thread and read by the program thread, and the bells the program asks for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "host/machine/key_source.h"

namespace keldrav {

class WindowKeyboard : public KeySource {
 public:
  // The PC's keyboard buffer holds 15 keys; a key pressed when it is full is lost with a beep.
  static constexpr std::size_t kBufferSize = 15;

  // The program thread's side. After the window is closed every check finds Shutdown.
  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;
  void bell() override;

  // The window thread's side.
  void press(KeyPress key);
  void close();
  // The bells asked for since the last call.
  int takeBells();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeyPress> keys_;
  bool closed_ = false;
  std::atomic<int> bells_{0};
  int quietEmptyChecks_ = 0;  // the program thread's alone
};

}  // namespace keldrav
