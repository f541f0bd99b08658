// Where the program's bell sounds: the window's beep, the page's, or a line on the console.
#pragma once

#include <cstdio>

namespace keldrav {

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
