// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the answer line editor: editLine on arbitrary key streams, on the text or the
// graphics screen, from any cursor position, from the keyboard or a redirected input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_input.h"
#include "console/screen.h"
#include "fake_machine.h"
#include "fuzz_check.h"
#include "pc/font.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

using fuzz::require;

void checkCursor() {
  VideoAccess video;
  require(video->cursorRow >= 1 && video->cursorRow <= VideoState::kRows,
          "the cursor row is on the screen");
  require(video->cursorColumn >= 1 && video->cursorColumn <= video->columns() + 1,
          "the cursor column is on the screen or just past its edge");
}

// Checks the cursor each time the editor looks for a key.
class CheckingMachine final : public FakeMachine {
 public:
  KeyState checkKey() override {
    checkCursor();
    return FakeMachine::checkKey();
  }
};

bool showsCharacter(const VideoState& state, int row, int column, std::uint8_t character) {
  if (state.mode == ScreenMode::Text)
    return state.cell(row, column).character == character;
  const Glyph& shape = glyph(character);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int expected = (shape[y] & (0x80 >> x)) ? 3 : 0;
      if (state.pixel((column - 1) * 8 + x, (row - 1) * 8 + y) != expected)
        return false;
    }
  }
  return true;
}

// Whether the screen shows the line from the start column of the given row on, wrapping at
// the right edge.
bool showsLine(const VideoState& state, int row, int column, std::string_view line) {
  for (char character : line) {
    if (column > state.columns()) {
      ++row;
      column = 1;
    }
    if (row > VideoState::kRows ||
        !showsCharacter(state, row, column, static_cast<std::uint8_t>(character)))
      return false;
    ++column;
  }
  return true;
}

// The line stands where it started or, after the screen scrolled, as many rows higher.
bool lineIsShown(int startRow, int startColumn, std::string_view line) {
  const VideoState state = copyVideoState();
  for (int row = startRow; row >= 1; --row) {
    if (showsLine(state, row, startColumn, line))
      return true;
  }
  return false;
}

void checkKeys(std::string_view bytes) {
  if (bytes.size() < 3)
    return;
  CheckingMachine machine;
  const auto setup = static_cast<std::uint8_t>(bytes[0]);
  if (setup & 1)
    setGraphicsMode();
  const bool redirected = (setup & 2) != 0;
  int startRow = 0;
  int startColumn = 0;
  {
    VideoAccess video;
    video->cursorRow = 1 + static_cast<std::uint8_t>(bytes[1]) % VideoState::kRows;
    video->cursorColumn = 1 + static_cast<std::uint8_t>(bytes[2]) % (video->columns() + 1);
    // A cursor past the edge starts the line on the next row.
    startRow = video->cursorColumn > video->columns()
                   ? std::min(video->cursorRow + 1, VideoState::kWindowBottomRow)
                   : video->cursorRow;
    startColumn = video->cursorColumn > video->columns() ? 1 : video->cursorColumn;
  }
  const std::string_view keys = bytes.substr(3);
  if (redirected) {
    machine.stdinBytes = std::string(keys);
  } else {
    for (std::size_t i = 0; i + 1 < keys.size(); i += 2)
      machine.pressCharacter(static_cast<std::uint8_t>(keys[i]),
                             static_cast<std::uint8_t>(keys[i + 1]));
  }

  std::string line;
  const std::optional<int> status = fuzz::endStatus([&] { line = editLine(Step::MenuAnswer); });
  require(!status || *status == 62 || *status == 130, "the line ends with Enter, 62 or a break");
  require(line.size() <= 255, "the line holds at most 255 characters");
  checkCursor();
  require(!copyVideoState().cursorMarkShown, "no cursor mark once the line is over");
  if (!status)
    require(lineIsShown(startRow, startColumn, line), "the screen shows the line returned");
}

}  // namespace
}  // namespace keldrav

// The first byte chooses the screen (bit 0: graphics) and the input (bit 1: redirected), the
// next two the cursor row and column; then pairs of character and scan code, or input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keldrav::checkKeys(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
