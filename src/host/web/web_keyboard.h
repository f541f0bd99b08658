// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keyboards as the program sees them: the PC's keyboard buffer filled by the page's
// key events, and a key script that gives the browser its turns while it plays.
#pragma once

#include <deque>

#include "host/machine/bell.h"
#include "host/machine/key_buffer.h"
#include "host/machine/key_source.h"

namespace keldrav {

class WebKeyboard : public KeySource {
 public:
  // A program that keeps finding nothing, with nothing new on the screen or the port, sleeps
  // until the next key while the browser runs; any other check gives the browser its turn now
  // and then.
  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override;
  void discardKeys() override;

  // A key of the page's keyboard, between the program's steps: into the PC's buffer, lost
  // with a beep when it is full, as a key pressed on the PC would be.
  void press(KeyPress key);
  // A key of the page's text field or keypad, which a person may give faster than the
  // program takes them (a pasted name, quick taps): queued as a key script's keys are, and
  // put in the buffer one at a time as the program takes them, so that none is lost.
  void queue(KeyPress key);
  // Whether a key check has found the buffer and the queue empty since the last key was
  // given: the program has taken every key so far, and the next one arrives on its own.
  bool caughtUp() const { return caughtUp_; }

 private:
  void handOnQueued();

  KeyBuffer keys_;
  std::deque<KeyPress> queued_;
  bool caughtUp_ = false;
};

// The page's beep.
class PageBell final : public Bell {
 public:
  void ring() override;
};

// A key source (the key script) whose checks give the browser its turn now and then, so that
// the page shows the run and stays alive; what the checks find is the source's alone.
class TurnTakingKeys : public KeySource {
 public:
  explicit TurnTakingKeys(KeySource& keys) : keys_(keys) {}

  KeyState checkKey(bool quiet) override;
  KeyPress takeKey() override { return keys_.takeKey(); }
  void discardKeys() override { keys_.discardKeys(); }

 private:
  KeySource& keys_;
};

}  // namespace keldrav
