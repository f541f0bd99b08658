// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program's bell sounds: the window's beep, the page's, or a line on the console.
#pragma once

#include <cstdio>

namespace keldrav {

// The PC speaker's beep, in the window and on the page alike: a square wave of about 896 Hz
// for a fifth of a second.
struct BeepTone {
  int hertz;
  int milliseconds;
};
inline constexpr BeepTone kBeep{896, 200};

class Bell {
 public:
  virtual ~Bell() = default;
  virtual void ring() = 0;
};

// A run with no sound of its own (headless, or driven by a key script): each bell is the line
// "bell" on standard error, where a test can count it.
class BellLine final : public Bell {
 public:
  void ring() override { std::fputs("bell\n", stderr); }
};

}  // namespace keldrav
