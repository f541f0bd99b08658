// SPDX-License-Identifier: GPL-2.0-or-later
// The program thread's start, end and status.
#include "host/window/program_thread.h"

#include <utility>

namespace keldrav {

// Runs the program on its own thread and keeps its status or exception for join(); thread_ is
// declared last, so the members the lambda uses exist before it starts.
ProgramThread::ProgramThread(const std::function<int(KeySource&, Bell&)>& program,
                             WindowKeyboard& keyboard, std::function<void()> ended)
    : ended_(std::move(ended)), thread_([this, &program, &keyboard] {
        try {
          status_ = program(keyboard, keyboard);
        } catch (...) {
          failure_ = std::current_exception();
        }
        // Set before ended_(), so that the window thread it wakes finds finished() true.
        finished_ = true;
        ended_();
      }) {}

ProgramThread::~ProgramThread() {
  // Still joinable when the window loop threw before join().
  if (thread_.joinable())
    thread_.join();
}

int ProgramThread::join() {
  thread_.join();
  if (failure_)
    std::rethrow_exception(failure_);
  return status_;
}

}  // namespace keldrav
