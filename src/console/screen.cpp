// SPDX-License-Identifier: GPL-2.0-or-later
// The program's screen operations: clearing, the mode switch, colours, the cursor, text
// output with its wrapping and scrolling, lines and boxes.
#include "console/screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/run_time_error.h"
#include "pc/screen_cells.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

constexpr std::uint8_t kStartAttribute = 0x07;  // grey on black, as a text mode set leaves it
constexpr std::uint8_t kTextPixel = 3;

bool isByte(int value) {
  return value >= 0 && value <= 255;
}

// The whole screen blank and the cursor home, in the current mode and colours.
void clear(VideoState& state) {
  if (state.mode == ScreenMode::Graphics) {
    state.pixels.fill(0);
  } else {
    state.cells.fill(TextCell{' ', state.textAttribute});
  }
  state.cursorRow = 1;
  state.cursorColumn = 1;
}

// Column 1 of the next row; on row 24 (and on row 25, below the window) the text window
// rows 1 to 24 scroll up and the cursor ends on row 24.
void breakLine(VideoState& state) {
  if (state.cursorRow >= VideoState::kWindowBottomRow) {
    scrollRowsUp(state, VideoState::kWindowBottomRow, state.textAttribute);
    state.cursorRow = VideoState::kWindowBottomRow;
  } else {
    ++state.cursorRow;
  }
  state.cursorColumn = 1;
}

void putCharacter(VideoState& state, std::uint8_t character) {
  if (state.cursorColumn > state.columns())
    breakLine(state);
  if (state.mode == ScreenMode::Graphics) {
    drawGlyphCell(state, state.cursorRow, state.cursorColumn, character);
  } else {
    state.cell(state.cursorRow, state.cursorColumn) = TextCell{character, state.textAttribute};
  }
  ++state.cursorColumn;
}

// A coordinate rounded to its pixel, ties to even. Infinities become far-away finite values
// so that the clipping below stays in plain finite arithmetic.
double pixelCoordinate(float value) {
  if (std::isinf(value))
    return std::copysign(1e300, static_cast<double>(value));
  return std::nearbyint(static_cast<double>(value));
}

// Sets the pixels of the line between two points that lie on the screen. The work is done
// in double precision along the longer axis, limited to the screen's extent, so any
// coordinate (huge, infinite) costs at most one screen width of steps. Tells whether any
// pixel took a new value.
bool drawSegment(VideoState& state, float x1, float y1, float x2, float y2, std::uint8_t value) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
    return false;
  double ax = pixelCoordinate(x1), ay = pixelCoordinate(y1);
  double bx = pixelCoordinate(x2), by = pixelCoordinate(y2);
  const bool steep = std::fabs(by - ay) > std::fabs(bx - ax);
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const double majorLast = steep ? VideoState::kHeight - 1 : VideoState::kWidth - 1;
  const double minorLast = steep ? VideoState::kWidth - 1 : VideoState::kHeight - 1;
  const double first = std::max(ax, 0.0);
  const double last = std::min(bx, majorLast);
  if (first > last)
    return false;
  bool changed = false;
  const auto plot = [&](int major, int minor) {
    std::uint8_t& pixel = steep ? state.pixel(minor, major) : state.pixel(major, minor);
    changed |= pixel != value;
    pixel = value;
  };
  const double slope = bx == ax ? 0.0 : (by - ay) / (bx - ax);
  if (slope == 0.0) {
    // A level line or a point: every step keeps the end points' own minor coordinate.
    if (ay < 0.0 || ay > minorLast)
      return false;
    if (!steep) {
      // A run of one pixel row, side by side in the video memory.
      std::uint8_t* const begin = &state.pixel(static_cast<int>(first), static_cast<int>(ay));
      std::uint8_t* const end = begin + (static_cast<int>(last) - static_cast<int>(first) + 1);
      changed = std::any_of(begin, end, [value](std::uint8_t pixel) { return pixel != value; });
      std::fill(begin, end, value);
      return changed;
    }
    for (int major = static_cast<int>(first); major <= static_cast<int>(last); ++major)
      plot(major, static_cast<int>(ay));
    return changed;
  }
  for (int major = static_cast<int>(first); major <= static_cast<int>(last); ++major) {
    // Measured from the nearer end point, which keeps the end points themselves exact.
    const double fromA = major - ax;
    const double fromB = major - bx;
    const double minor = std::fabs(fromA) <= std::fabs(fromB) ? std::nearbyint(ay + fromA * slope)
                                                              : std::nearbyint(by + fromB * slope);
    if (minor < 0.0 || minor > minorLast)
      continue;
    plot(major, static_cast<int>(minor));
  }
  return changed;
}

// Sets a screen mode as the BIOS does: the screen cleared, its colours at their start values.
void setMode(VideoState& state, bool graphics) {
  if (graphics) {
    state.mode = ScreenMode::Graphics;
    state.background = 0;
    state.bright = false;
    state.palette = 1;
  } else {
    state.mode = ScreenMode::Text;
    state.textAttribute = kStartAttribute;
    state.border = 0;
  }
  state.cursorMarkShown = false;
  state.cursorMarkInsert = false;
  clear(state);
}

}  // namespace

void clearScreen() {
  VideoAccess video;
  clear(*video);
}

void setGraphicsMode() {
  VideoAccess video;
  if (video->mode == ScreenMode::Graphics)
    return;
  setMode(*video, true);
}

void setColors(std::optional<int> first, std::optional<int> second, std::optional<int> third) {
  VideoAccess video;
  for (const std::optional<int>& number : {first, second, third}) {
    if (number && !isByte(*number))
      raiseError(ErrorNumber::IllegalFunctionCall, Step::SetColors);
  }
  if (video->mode == ScreenMode::Graphics) {
    if (first) {
      video->background = static_cast<std::uint8_t>(*first & 0x0F);
      video->bright = *first >= 8;
    }
    if (third) {
      video->palette = static_cast<std::uint8_t>(*third & 1);
    } else if (second) {
      video->palette = static_cast<std::uint8_t>(*second & 1);
    }
    return;
  }
  if (!first && !second && !third)
    raiseError(ErrorNumber::IllegalFunctionCall, Step::SetColors);
  if (first.value_or(0) > 31 || second.value_or(0) > 15 || third.value_or(0) > 15) {
    raiseError(ErrorNumber::IllegalFunctionCall, Step::SetColors);
  }
  // Foreground 16 to 31 is colour minus 16, blinking; the background shows modulo 8.
  const std::uint8_t attribute = video->textAttribute;
  const int foreground = first.value_or((attribute & 0x0F) | ((attribute & 0x80) ? 16 : 0));
  const int background = second.value_or((attribute >> 4) & 0x07);
  video->textAttribute = static_cast<std::uint8_t>(((foreground & 16) << 3) |
                                                   ((background & 7) << 4) | (foreground & 15));
  if (third)
    video->border = static_cast<std::uint8_t>(*third);
}

void moveCursor(int row, int column) {
  VideoAccess video;
  if (!isByte(row) || !isByte(column))
    raiseError(ErrorNumber::IllegalFunctionCall, Step::MoveCursor);
  if (row == 0 || row > VideoState::kRows || column == 0 || column > video->columns()) {
    raiseError(ErrorNumber::IllegalFunctionCall, Step::MoveCursor);
  }
  video->cursorRow = row;
  video->cursorColumn = column;
}

void printText(std::string_view text, bool lineBreak) {
  VideoAccess video;
  // A text that does not fit in the rest of the row starts on the next one.
  const int left = video->columns() - video->cursorColumn + 1;
  if (text.size() > static_cast<std::size_t>(left) && video->cursorColumn != 1) {
    breakLine(*video);
  }
  for (char character : text)
    putCharacter(*video, static_cast<std::uint8_t>(character));
  if (lineBreak)
    breakLine(*video);
}

void drawLine(float x1, float y1, float x2, float y2, std::optional<int> colour) {
  VideoAccess video;
  if (video->mode != ScreenMode::Graphics)
    raiseError(ErrorNumber::IllegalFunctionCall, Step::DrawLine);
  if (colour && !isByte(*colour))
    raiseError(ErrorNumber::IllegalFunctionCall, Step::DrawLine);
  const auto value = static_cast<std::uint8_t>(std::min(colour.value_or(kTextPixel), 3));
  // The pen at rest redraws the same pixel pass after pass: that is no change to the picture.
  if (!drawSegment(*video, x1, y1, x2, y2, value))
    video.keepUnchanged();
}

void drawBox(float x1, float y1, float x2, float y2) {
  VideoAccess video;
  if (video->mode != ScreenMode::Graphics)
    raiseError(ErrorNumber::IllegalFunctionCall, Step::DrawBox);
  bool changed = drawSegment(*video, x1, y1, x2, y1, kTextPixel);
  changed |= drawSegment(*video, x1, y2, x2, y2, kTextPixel);
  changed |= drawSegment(*video, x1, y1, x1, y2, kTextPixel);
  changed |= drawSegment(*video, x2, y1, x2, y2, kTextPixel);
  if (!changed)
    video.keepUnchanged();
}

void lineBreak() {
  VideoAccess video;
  breakLine(*video);
}

void writeCharacter(std::uint8_t character) {
  VideoAccess video;
  putCharacter(*video, character);
}

void restoreScreenMode(bool graphics) {
  VideoAccess video;
  setMode(*video, graphics);
}

}  // namespace keldrav
