// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing the icon cell by cell.
#include "host/picture/icon_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/picture/screen_image.h"

namespace keldrav {

namespace {

constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kLightMagenta = 13;

// The icon's cells: the grid's background, its lines, and one period of a sine wave.
class IconCells {
 public:
  explicit IconCells(int cells) : cells_(cells), colours_(cells * cells, kBlue) {}

  void drawGrid() {
    const int step = cells_ / 4;
    for (int at = step / 2; at < cells_; at += step) {
      for (int along = 0; along < cells_; ++along) {
        set(at, along, kLightGrey);
        set(along, at, kLightGrey);
      }
    }
  }

  // Each column's sample, joined to the one before by a vertical run, as the pen draws it.
  void drawWave() {
    const int thickness = cells_ / 16;
    const double middle = (cells_ - thickness) / 2.0;
    const double height = cells_ * 0.34;
    int previous = -1;
    for (int x = 0; x < cells_; ++x) {
      const double phase = 2 * std::numbers::pi * (x + 0.5) / cells_;
      const int y = static_cast<int>(std::lround(middle - height * std::sin(phase)));
      const int from = previous < 0 ? y : std::min(previous, y);
      const int to = previous < 0 ? y : std::max(previous, y);
      for (int row = from; row <= to + thickness - 1; ++row) {
        for (int column = x; column < x + thickness; ++column)
          set(column, row, kLightMagenta);
      }
      previous = y;
    }
  }

  int colour(int x, int y) const { return colours_[y * cells_ + x]; }

 private:
  void set(int x, int y, int colour) {
    if (x >= 0 && x < cells_ && y >= 0 && y < cells_)
      colours_[y * cells_ + x] = colour;
  }

  int cells_;
  std::vector<int> colours_;
};

}  // namespace

IconImage drawIcon(int size) {
  // 16 cells for the small sizes that are no multiple of 32, 32 cells for the others.
  const int cells = size % 32 == 0 ? 32 : 16;
  const int enlarge = std::max(1, size / cells);
  IconCells icon(cells);
  icon.drawGrid();
  icon.drawWave();

  IconImage image;
  image.size = cells * enlarge;
  image.rgba.resize(static_cast<std::size_t>(image.size) * image.size * 4);
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      const Rgb colour = cgaColour(icon.colour(x / enlarge, y / enlarge));
      std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * image.size + x) * 4];
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
      pixel[3] = 255;
    }
  }
  return image;
}

}  // namespace keldrav
