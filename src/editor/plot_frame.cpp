// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing screen. The order of the steps matters: the labels are written after the box
// and cut into it, the grid is drawn after the labels and crosses them.
#include "editor/plot_frame.h"

#include "base/float_environment.h"
#include "console/number_text.h"
#include "console/screen.h"

namespace keldrav {

namespace {

void drawScaleLabels() {
  float label = 25;
  moveCursor(3, 1);
  printNumber(label, true);
  for (float row = 8; row <= 20; row += 4) {
    moveCursor(toInt16(row, Step::LabelRow), 1);
    label -= 5;
    printNumber(label, true);
  }
  moveCursor(23, 1);
  printText(" 0", true);
}

void drawGrid() {
  for (float y = 30; y <= 170; y += 10)
    drawLine(21, y, 318, y);
  for (float x = 20; x <= 300; x += 20)
    drawLine(x, 20, x, 180);
}

}  // namespace

void drawPlotFrame() {
  clearScreen();
  setGraphicsMode();
  setColors(2, 10, 10);
  printText("presionar <esc>para terminar", true);
  setColors(1, 15, 15);
  drawBox(19, 19, 319, 180);
  drawScaleLabels();
  drawGrid();
}

}  // namespace keldrav
