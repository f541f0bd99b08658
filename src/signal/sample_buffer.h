// SPDX-License-Identifier: GPL-2.0-or-later
// The one signal of the program: 1002 single-precision samples, each a pixel row or a number
// read from a signal file. Samples 21 to 319 are the ones played, saved and loaded.
#pragma once

#include <array>

namespace keldrav {

class SampleBuffer {
 public:
  static constexpr int kSize = 1002;
  static constexpr int kFirstPlayed = 21;
  static constexpr int kLastPlayed = 319;

  static constexpr bool holds(int index) { return index >= 0 && index < kSize; }
  // Only indices the buffer holds; the pen tests holds() before it stores.
  float operator[](int index) const { return samples_[index]; }
  float& operator[](int index) { return samples_[index]; }

 private:
  std::array<float, kSize> samples_{};  // all 0 at start, never cleared
};

}  // namespace keldrav
