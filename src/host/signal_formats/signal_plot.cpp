// SPDX-License-Identifier: GPL-2.0-or-later
// The pass's picture as shapes, and its two renderings.
#include "host/signal_formats/signal_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pc/font.h"

namespace keldrav {

namespace {

// Turns one pass of samples and its analysis into a two-panel picture, a time trace above and
// harmonic bars below, delivered either as RGB bytes or as SVG text. shapesOf does the layout
// once, in pixel coordinates with y growing downward, and returns lists of lines, boxes and
// labels. plotPixels paints those lists on a Canvas and plotSvg writes them as elements, so a
// layout change reaches both. Both take grid, boxes, lines and labels in that order, because later
// shapes cover earlier ones.
struct Colour {
  std::uint8_t r, g, b;
};

// From the CGA's colours: black, dark grey, light grey, blue, green, red, white.
constexpr Colour kInk{0x00, 0x00, 0x00};
constexpr Colour kGrid{0xAA, 0xAA, 0xAA};
constexpr Colour kTrace{0x00, 0x00, 0xAA};
constexpr Colour kBar{0x00, 0xAA, 0x00};
constexpr Colour kVolts{0xAA, 0x00, 0x00};
constexpr Colour kPaper{0xFF, 0xFF, 0xFF};

enum class Anchor : std::uint8_t { Left, Middle, Right };

// Both end points belong to the line, so equal ends still give one pixel on the canvas.
struct Line {
  int x0, y0, x1, y1;
  Colour colour;
};
struct Box {
  int x, y, width, height;
  Colour colour;
};
struct Label {
  int x, y;  // the top of the text; x where the anchor says
  std::string text;
  Colour colour;
  Anchor anchor;
};

struct Shapes {
  std::vector<Line> grid;  // under the rest
  std::vector<Line> lines;
  std::vector<Box> boxes;
  std::vector<Label> labels;
};

// The two panels.
constexpr int kLeft = 80;
constexpr int kRight = 720;
constexpr int kPassTop = 50;
constexpr int kPassBottom = 290;
// The gap between the panels holds text: the time labels start at 290 + 8 = 298 and the title at
// 370 - 34 = 336, so moving either panel must leave room for both.
constexpr int kBarsTop = 370;
constexpr int kBarsBottom = 540;
// The floor of the bar panel: a harmonic at or below it gets no bar.
constexpr double kLowestDecibels = -80;

// The format must consume exactly one double; a result longer than 47 characters is cut off by
// snprintf.
std::string text(const char* format, double value) {
  char made[48];
  std::snprintf(made, sizeof made, format, value);
  return made;
}

Shapes shapesOf(const PassBytes& pass, const SignalAnalysis& a) {
  Shapes s;
  const int width = kRight - kLeft;
  // The scale spans 256 steps, so level 0 lies at y 290, 128 at 170 and 256 at 50, while the
  // largest byte, 255, stops one pixel short of the top at 51.
  const auto yOfByte = [](double level) {
    return kPassBottom - static_cast<int>(std::lround(level * (kPassBottom - kPassTop) / 256));
  };
  // Multiplying before the integer division keeps rounding from building up along the trace; index
  // kPassLength, the end of the last sample, lands exactly on kRight.
  const auto xOfSample = [](std::size_t i) {
    return kLeft + static_cast<int>(i * (kRight - kLeft) / kPassLength);
  };
  s.labels.push_back({kLeft, 16,
                      "the pass as played: 299 bytes at " + std::to_string(a.rate) + " Hz, " +
                          text("%.3f", a.passFrequency) + " Hz",
                      kInk, Anchor::Left});
  s.labels.push_back({kLeft - 8, kPassTop - 20, "byte", kTrace, Anchor::Right});
  s.labels.push_back({PlotPixels::kWidth - 4, kPassTop - 20, "5 V ladder", kVolts, Anchor::Right});
  for (int level = 0; level <= 256; level += 64) {
    const int y = yOfByte(level);
    s.grid.push_back({kLeft, y, kRight, y, kGrid});
    // The top grid line stands at 256, which no byte reaches, so its label is held to 255.
    s.labels.push_back(
        {kLeft - 8, y - 4, std::to_string(std::min(level, 255)), kTrace, Anchor::Right});
    s.labels.push_back(
        {kRight + 8, y - 4, text("%.2f V", ladderVolts(level, 5)), kVolts, Anchor::Left});
  }
  const double passMs = 1000.0 * kPassLength / a.rate;
  for (int quarter = 0; quarter <= 4; ++quarter) {
    const int x = kLeft + width * quarter / 4;
    s.grid.push_back({x, kPassTop, x, kPassBottom, kGrid});
    s.labels.push_back(
        {x, kPassBottom + 8, text("%.4g ms", passMs * quarter / 4), kInk, Anchor::Middle});
  }
  // The DAC holds each byte until the next one: a staircase.
  for (std::size_t i = 0; i < kPassLength; ++i) {
    const int y = yOfByte(pass[i]);
    s.lines.push_back({xOfSample(i), y, xOfSample(i + 1), y, kTrace});
    // The last sample has no next level to step to, and pass[i + 1] would lie past the end.
    if (i + 1 < kPassLength)
      s.lines.push_back({xOfSample(i + 1), y, xOfSample(i + 1), yOfByte(pass[i + 1]), kTrace});
  }
  s.lines.push_back({kLeft, kPassTop, kLeft, kPassBottom, kInk});
  s.lines.push_back({kRight, kPassTop, kRight, kPassBottom, kInk});
  s.lines.push_back({kLeft, kPassBottom, kRight, kPassBottom, kInk});

  std::string title =
      "harmonics of " + text("%.3f", a.passFrequency) + " Hz, dB against the fundamental";
  // The THD may be absent and is held as a ratio: 0.0123 is printed as 1.23 %.
  if (a.thd)
    title += ", THD " + text("%.2f", *a.thd * 100) + " %";
  s.labels.push_back({kLeft, kBarsTop - 34, title, kInk, Anchor::Left});
  // Maps 0 dB to y 370 and -80 dB to 540; -20 dB is a quarter of the way, 42.5 pixels, which
  // lround takes to 43, giving 413. The clamp keeps a harmonic stronger than the fundamental from
  // rising out of the panel.
  const auto yOfDecibels = [](double decibels) {
    const double shown = std::clamp(decibels, kLowestDecibels, 0.0);
    return kBarsTop +
           static_cast<int>(std::lround(shown / kLowestDecibels * (kBarsBottom - kBarsTop)));
  };
  for (int decibels = 0; decibels >= kLowestDecibels; decibels -= 20) {
    const int y = yOfDecibels(decibels);
    s.grid.push_back({kLeft, y, kRight, y, kGrid});
    s.labels.push_back({kLeft - 8, y - 4, std::to_string(decibels) + " dB", kInk, Anchor::Right});
  }
  // Integer division: pixels left over stay empty at the right end of the axis.
  const int slot = width / kHarmonicsShown;
  for (const Harmonic& h : a.harmonics) {
    const int x = kLeft + (h.number - 1) * slot;
    // An infinite or NaN level gets no bar, but its number is still printed below the axis.
    if (std::isfinite(h.decibels) && h.decibels > kLowestDecibels) {
      const int top = yOfDecibels(h.decibels);
      // The bar takes the middle half of its slot. Rounding can put its top on the axis, as at
      // -79.9 dB where top is 540, so the height is held to at least 1.
      s.boxes.push_back({x + slot / 4, top, slot / 2, std::max(1, kBarsBottom - top), kBar});
    }
    s.labels.push_back(
        {x + slot / 2, kBarsBottom + 8, std::to_string(h.number), kInk, Anchor::Middle});
  }
  s.labels.push_back({kLeft, kBarsBottom + 24, "harmonic", kInk, Anchor::Left});
  s.lines.push_back({kLeft, kBarsBottom, kRight, kBarsBottom, kInk});
  s.lines.push_back({kLeft, kBarsTop, kLeft, kBarsBottom, kInk});
  return s;
}

class Canvas {
 public:
  // Filling every channel with 0xFF is what paints the background here, so a change of kPaper
  // needs the same change in this fill.
  Canvas() : pixels_(PlotPixels::kWidth * PlotPixels::kHeight * 3, 0xFF) {}

  // Points outside the picture are dropped, so line, box and label need no clipping of their own.
  void set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= PlotPixels::kWidth || y >= PlotPixels::kHeight)
      return;
    std::uint8_t* at = &pixels_[(static_cast<std::size_t>(y) * PlotPixels::kWidth + x) * 3];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
  }

  // Bresenham's algorithm in integers for all directions: dy is kept negative and error tells
  // which axis is due a step. From (0,0) to (2,1) it sets (0,0), (1,1) and (2,1).
  void line(const Line& l) {
    const int dx = std::abs(l.x1 - l.x0);
    const int dy = -std::abs(l.y1 - l.y0);
    const int sx = l.x0 < l.x1 ? 1 : -1;
    const int sy = l.y0 < l.y1 ? 1 : -1;
    int error = dx + dy;
    for (int x = l.x0, y = l.y0;;) {
      set(x, y, l.colour);
      if (x == l.x1 && y == l.y1)
        break;
      // Taken once before both tests, so that a step in x does not alter the decision for y; both
      // may step, which gives a diagonal move.
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += sx;
      }
      if (twice <= dx) {
        error += dx;
        y += sy;
      }
    }
  }

  void box(const Box& b) {
    for (int y = b.y; y < b.y + b.height; ++y) {
      for (int x = b.x; x < b.x + b.width; ++x)
        set(x, y, b.colour);
    }
  }

  // Each character is an 8 by 8 cell, so "12" is 16 pixels wide and, centred on x 100, starts at
  // 92. Only set bits are painted, leaving what lies beneath visible between the strokes.
  void label(const Label& l) {
    const int width = static_cast<int>(l.text.size()) * 8;
    const int left = l.anchor == Anchor::Left     ? l.x
                     : l.anchor == Anchor::Middle ? l.x - width / 2
                                                  : l.x - width;
    for (std::size_t c = 0; c < l.text.size(); ++c) {
      const Glyph& shape = glyph(static_cast<std::uint8_t>(l.text[c]));
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          // The highest bit of a row is its leftmost pixel.
          if (shape[row] & (0x80 >> column))
            set(left + static_cast<int>(c) * 8 + column, l.y + row, l.colour);
        }
      }
    }
  }

  // Moves the pixels out, so it must be the last call on the canvas.
  std::vector<std::uint8_t> take() { return std::move(pixels_); }

 private:
  std::vector<std::uint8_t> pixels_;
};

// Eight bytes hold exactly the hash, six hex digits and the terminating zero: kTrace becomes
// #0000AA.
std::string svgColour(Colour c) {
  char made[8];
  std::snprintf(made, sizeof made, "#%02X%02X%02X", c.r, c.g, c.b);
  return made;
}

// Enough for text between tags; quotes are left alone, so the result does not suit an attribute
// value.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

PlotPixels plotPixels(const PassBytes& pass, const SignalAnalysis& analysis) {
  const Shapes shapes = shapesOf(pass, analysis);
  Canvas canvas;
  for (const Line& l : shapes.grid)
    canvas.line(l);
  for (const Box& b : shapes.boxes)
    canvas.box(b);
  for (const Line& l : shapes.lines)
    canvas.line(l);
  for (const Label& l : shapes.labels)
    canvas.label(l);
  return {canvas.take()};
}

std::string plotSvg(const PassBytes& pass, const SignalAnalysis& analysis) {
  const Shapes shapes = shapesOf(pass, analysis);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PlotPixels::kWidth) +
         "\" height=\"" + std::to_string(PlotPixels::kHeight) + "\" viewBox=\"0 0 " +
         std::to_string(PlotPixels::kWidth) + " " + std::to_string(PlotPixels::kHeight) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + svgColour(kPaper) + "\"/>\n";
  const auto addLines = [&svg](const std::vector<Line>& lines) {
    for (const Line& l : lines) {
      svg += "<line x1=\"" + std::to_string(l.x0) + "\" y1=\"" + std::to_string(l.y0) + "\" x2=\"" +
             std::to_string(l.x1) + "\" y2=\"" + std::to_string(l.y1) + "\" stroke=\"" +
             svgColour(l.colour) + "\"/>\n";
    }
  };
  addLines(shapes.grid);
  for (const Box& b : shapes.boxes) {
    svg += "<rect x=\"" + std::to_string(b.x) + "\" y=\"" + std::to_string(b.y) + "\" width=\"" +
           std::to_string(b.width) + "\" height=\"" + std::to_string(b.height) + "\" fill=\"" +
           svgColour(b.colour) + "\"/>\n";
  }
  addLines(shapes.lines);
  for (const Label& l : shapes.labels) {
    const char* anchor = l.anchor == Anchor::Left     ? "start"
                         : l.anchor == Anchor::Middle ? "middle"
                                                      : "end";
    // SVG places text by its baseline, while a label's y is the top of its 8-pixel cell, hence the
    // 8 added.
    svg += "<text x=\"" + std::to_string(l.x) + "\" y=\"" + std::to_string(l.y + 8) +
           "\" font-family=\"monospace\" font-size=\"11\" text-anchor=\"" + anchor + "\" fill=\"" +
           svgColour(l.colour) + "\">" + escaped(l.text) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace keldrav
