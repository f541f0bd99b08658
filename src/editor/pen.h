// SPDX-License-Identifier: GPL-2.0-or-later
// The keypad pen: moves one pixel per keypad digit, draws its trace and writes the sample
// under it whenever a pass sees no movement key.
#pragma once

#include "signal/sample_buffer.h"

namespace keldrav {

struct Pen {
  float x = 20;
  float y = 100;
  float prevX = 21;
  float prevY = 100;
};

// Draws until Esc.
void runPen(SampleBuffer& buffer);

}  // namespace keldrav
