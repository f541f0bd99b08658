// SPDX-License-Identifier: GPL-2.0-or-later
// The signal the benchmarks play and save: a ramp over the samples, 20 to 179 and again.
#pragma once

#include "signal/sample_buffer.h"

namespace keldrav {

inline SampleBuffer drawnSignal() {
  SampleBuffer buffer;
  for (int index = 0; index < SampleBuffer::kSize; ++index) {
    buffer[index] = static_cast<float>(20 + index % 160);
  }
  return buffer;
}

}  // namespace keldrav
