// SPDX-License-Identifier: GPL-2.0-or-later
// The keypad pen's loop: poll, draw the segment, remember the point, then act on the key.
#include "editor/pen.h"

#include <string>

#include "base/float_environment.h"
#include "console/key_poll.h"
#include "console/screen.h"

namespace keldrav {

namespace {

constexpr int kTraceColour = 2;

// Stores the pen's row at its column. An index outside the buffer is skipped, so the pen can
// wander off both ends without touching anything else.
void storeSample(SampleBuffer& buffer, const Pen& pen) {
  const int index = toInt16(pen.x, Step::PenIndex);
  if (SampleBuffer::holds(index))
    buffer[index] = pen.y;
}

}  // namespace

void runPen(SampleBuffer& buffer) {
  Pen pen;
  for (;;) {
    const std::string key = pollKey();
    drawLine(pen.x, pen.y, pen.prevX, pen.prevY, kTraceColour);
    pen.prevX = pen.x;
    pen.prevY = pen.y;
    if (key == "6") {
      pen.x = pen.x + 1;
    } else if (key == "4") {
      pen.x = pen.x - 1;
    } else if (key == "8") {
      pen.y = pen.y - 1;
    } else if (key == "2") {
      pen.y = pen.y + 1;
    } else if (key == "9") {
      pen.x = pen.x + 1;
      pen.y = pen.y - 1;
    } else if (key == "3") {
      pen.x = pen.x + 1;
      pen.y = pen.y + 1;
    } else if (key == kEscKeyText) {
      return;
    } else {
      storeSample(buffer, pen);
    }
  }
}

}  // namespace keldrav
