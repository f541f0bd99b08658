// SPDX-License-Identifier: GPL-2.0-or-later
// The snapshot's text form.
#include "host/picture/snapshot_text.h"

#include <cstdio>

#include "pc/code_page_437.h"

namespace keldrav {

// Turns the video state into newline-ended text, a form line first and then the mode, which
// decides what follows. A graphics screen gives its colour settings, the cursor and one digit per
// pixel, then returns early. A text screen gives the border and cursor, then two grids of the same
// shape, characters and attributes, so a cell has the same row and column in both.
std::string textSnapshot(const VideoState& state) {
  std::string out = "keldrav-screen 1\n";
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  if (state.mode == ScreenMode::Graphics) {
    line("mode graphics");
    line("background " + std::to_string(state.background));
    line(std::string("bright ") + (state.bright ? "1" : "0"));
    line("palette " + std::to_string(state.palette));
    line("cursor " + std::to_string(state.cursorRow) + " " + std::to_string(state.cursorColumn));
    line("pixels");
    for (int y = 0; y < VideoState::kHeight; ++y) {
      std::string row;
      for (int x = 0; x < VideoState::kWidth; ++x) {
        row.push_back(static_cast<char>('0' + state.visiblePixel(x, y)));
      }
      line(row);
    }
    return out;
  }
  line("mode text");
  line("border " + std::to_string(state.border));
  line("cursor " + std::to_string(state.cursorRow) + " " + std::to_string(state.cursorColumn));
  line("chars");
  for (int row = 1; row <= VideoState::kRows; ++row) {
    std::string text;
    for (int column = 1; column <= VideoState::kTextColumns; ++column) {
      // A character beyond ASCII takes several bytes in UTF-8, so a line of 80 cells can exceed 80
      // bytes.
      text += utf8OfCode(state.cell(row, column).character);
    }
    line(text);
  }
  line("attrs");
  for (int row = 1; row <= VideoState::kRows; ++row) {
    std::string hex;
    for (int column = 1; column <= VideoState::kTextColumns; ++column) {
      char digits[3];
      // Two digits and the closing null fill the buffer exactly: attribute 0x07 gives 07, keeping
      // columns aligned.
      std::snprintf(digits, sizeof digits, "%02X", state.cell(row, column).attribute);
      hex += digits;
    }
    line(hex);
  }
  return out;
}

}  // namespace keldrav
