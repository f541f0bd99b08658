// SPDX-License-Identifier: GPL-2.0-or-later
// The operating system's character output: to the standard output and, when that is the
// console, on the screen as the BIOS teletype writes it.
#include "pc/system_output.h"

#include "pc/machine.h"
#include "pc/screen_cells.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

// The teletype scrolls the whole screen, row 25 included, not just the program's window.
void lineFeed(VideoState& state) {
  if (state.cursorRow < VideoState::kRows) {
    ++state.cursorRow;
  } else {
    scrollRowsUp(state, VideoState::kRows, state.textAttribute);
  }
}

void teletype(VideoState& state, std::uint8_t character) {
  if (character == '\r') {
    state.cursorColumn = 1;
    return;
  }
  if (character == '\n') {
    lineFeed(state);
    return;
  }
  if (state.cursorColumn > state.columns()) {
    state.cursorColumn = 1;
    lineFeed(state);
  }
  if (state.mode == ScreenMode::Graphics) {
    drawGlyphCell(state, state.cursorRow, state.cursorColumn, character);
  } else {
    // The teletype writes the character and leaves the cell's colours as they are.
    state.cell(state.cursorRow, state.cursorColumn).character = character;
  }
  ++state.cursorColumn;
}

}  // namespace

void writeSystemText(std::string_view text) {
  const bool onScreen = machine().stdoutIsConsole();
  for (char character : text) {
    const auto byte = static_cast<std::uint8_t>(character);
    machine().writeStdout(byte);
    if (onScreen) {
      VideoAccess video;
      teletype(*video, byte);
    }
  }
}

}  // namespace keldrav
