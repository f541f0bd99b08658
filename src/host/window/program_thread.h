// SPDX-License-Identifier: GPL-2.0-or-later
// The program's thread beside the window thread: it runs the program on the window's keyboard
// and bell, and tells its end.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "host/machine/bell.h"
#include "host/machine/key_source.h"
#include "host/window/window_keyboard.h"

namespace keldrav {

class ProgramThread {
 public:
  // Starts program(keyboard, keyboard); ended() is called on the program thread once it ends.
  ProgramThread(const std::function<int(KeySource&, Bell&)>& program, WindowKeyboard& keyboard,
                std::function<void()> ended);
  ~ProgramThread();
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  bool finished() const { return finished_; }
  // Waits for the end and gives the status, or passes on what the program threw.
  int join();

 private:
  int status_ = 0;
  std::exception_ptr failure_;
  std::atomic<bool> finished_{false};
  std::function<void()> ended_;
  std::thread thread_;
};

}  // namespace keldrav
