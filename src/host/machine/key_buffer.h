// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's keyboard buffer as a host fills it, with the rule for when a program that keeps
// checking it may sleep until the next key. The window and the page share it; each adds its
// own way of waiting (the window a lock and a condition variable, the page the browser).
#pragma once

#include <cstddef>
#include <deque>

#include "pc/machine.h"

namespace keldrav {

class KeyBuffer {
 public:
  // The PC's keyboard buffer holds 15 keys; a key pressed when it is full is lost with a beep.
  static constexpr std::size_t kSize = 15;
  // A program that keeps checking for keys while it writes nothing waits once this many
  // checks in a row found nothing.
  static constexpr int kQuietChecksBeforeWait = 100;

  // False when the buffer is full: the key is lost, and the caller beeps.
  bool push(KeyPress key);
  // The oldest key, or a key of zeros when there is none.
  KeyPress take();
  void clear() { keys_.clear(); }
  bool empty() const { return keys_.empty(); }

  // One key check of the program (quiet: nothing written to the screen or the port since the
  // previous one): whether the program should now wait for the next key.
  bool checkWaits(bool quiet);
  // The wait asked for by checkWaits has ended. A key ends the run of checks that found
  // nothing: after it the program takes its time again before it waits, as it does after any
  // other key, so that what it does between keys (storing the pen's sample, drawing) is done.
  void waitEnded();

 private:
  std::deque<KeyPress> keys_;
  int quietEmptyChecks_ = 0;
};

}  // namespace keldrav
