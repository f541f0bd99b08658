// SPDX-License-Identifier: GPL-2.0-or-later
// The video memory as a person sees it.
#include "host/picture/screen_image.h"

#include <algorithm>
#include <array>

#include "pc/font.h"

namespace keldrav {

namespace {

constexpr std::array<Rgb, 16> kCgaColours = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

// Pixel values 1 to 3 of each palette without brightness; brightness adds 8.
constexpr std::array<std::array<int, 3>, 2> kPaletteColours = {{
    {2, 4, 6},  // palette 0: green, red, brown
    {3, 5, 7},  // palette 1: cyan, magenta, light grey
}};

constexpr int kCellWidth = 8;
constexpr int kCellLines = 8;

void renderGraphics(const VideoState& state, ScreenImage& image) {
  std::array<Rgb, 4> colours{};
  for (std::uint8_t value = 0; value < 4; ++value)
    colours[value] = graphicsColour(state, value);
  for (int y = 0; y < VideoState::kHeight; ++y) {
    for (int x = 0; x < VideoState::kWidth; ++x) {
      const Rgb colour = colours[state.visiblePixel(x, y) & 3];
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx)
          image.set(2 * x + dx, 2 * y + dy, colour);
      }
    }
  }
}

// One scan line of a text cell, doubled into two image rows.
void drawCellLine(ScreenImage& image, int row, int column, int line, std::uint8_t bits,
                  Rgb foreground, Rgb background) {
  const int left = (column - 1) * kCellWidth;
  const int top = ((row - 1) * kCellLines + line) * 2;
  for (int x = 0; x < kCellWidth; ++x) {
    const Rgb colour = (bits & (0x80 >> x)) != 0 ? foreground : background;
    image.set(left + x, top, colour);
    image.set(left + x, top + 1, colour);
  }
}

// The attribute: blink in bit 7, background colour 0-7 in bits 4-6, foreground 0-15.
void renderText(const VideoState& state, bool blinkVisible, ScreenImage& image) {
  for (int row = 1; row <= VideoState::kRows; ++row) {
    for (int column = 1; column <= VideoState::kTextColumns; ++column) {
      const TextCell& cell = state.cell(row, column);
      const Rgb foreground = cgaColour(cell.attribute & 0x0F);
      const Rgb background = cgaColour((cell.attribute >> 4) & 0x07);
      const bool hidden = (cell.attribute & 0x80) != 0 && !blinkVisible;
      const Glyph& shape = glyph(cell.character);
      for (int line = 0; line < kCellLines; ++line) {
        drawCellLine(image, row, column, line, hidden ? 0 : shape[line], foreground, background);
      }
    }
  }
}

// The hardware cursor: scan lines 7 to 7 of the cell in overwrite mode, 4 to 7 in insert
// mode, in the cell's foreground colour.
void renderTextCursor(const VideoState& state, ScreenImage& image) {
  if (!state.cursorMarkShown || state.cursorColumn > VideoState::kTextColumns)
    return;
  const TextCell& cell = state.cell(state.cursorRow, state.cursorColumn);
  const Rgb foreground = cgaColour(cell.attribute & 0x0F);
  const int firstLine = state.cursorMarkInsert ? 4 : 7;
  for (int line = firstLine; line < kCellLines; ++line) {
    drawCellLine(image, state.cursorRow, state.cursorColumn, line, 0xFF, foreground, foreground);
  }
}

}  // namespace

Rgb cgaColour(int index) {
  return kCgaColours[index & 0x0F];
}

Rgb graphicsColour(const VideoState& state, std::uint8_t pixelValue) {
  if (pixelValue == 0)
    return cgaColour(state.background);
  const int base = kPaletteColours[state.palette & 1][(pixelValue & 3) - 1];
  return cgaColour(state.bright ? base + 8 : base);
}

Rgb borderColour(const VideoState& state) {
  return cgaColour(state.mode == ScreenMode::Text ? state.border : state.background);
}

Rgb ScreenImage::at(int x, int y) const {
  const std::size_t offset = (static_cast<std::size_t>(y) * kWidth + x) * 3;
  return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
}

void ScreenImage::set(int x, int y, Rgb colour) {
  const std::size_t offset = (static_cast<std::size_t>(y) * kWidth + x) * 3;
  rgb[offset] = colour.red;
  rgb[offset + 1] = colour.green;
  rgb[offset + 2] = colour.blue;
}

bool hasBlinkingText(const VideoState& state) {
  if (state.mode != ScreenMode::Text)
    return false;
  return std::any_of(state.cells.begin(), state.cells.end(),
                     [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

ScreenImage renderScreen(const VideoState& state, bool blinkVisible) {
  ScreenImage image;
  if (state.mode == ScreenMode::Graphics) {
    renderGraphics(state, image);
  } else {
    renderText(state, blinkVisible, image);
    renderTextCursor(state, image);
  }
  return image;
}

}  // namespace keldrav
