// SPDX-License-Identifier: GPL-2.0-or-later
// The picture of a pass: the bytes as played against time, with their volts on a 5 V ladder on
// a second axis, and the harmonics as bars in dB, labelled; drawn once as shapes, then as RGB
// pixels (the labels in the 8x8 font) or as SVG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/signal_formats/signal_analysis.h"

namespace keldrav {

struct PlotPixels {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  std::vector<std::uint8_t> rgb;  // rows top first, three bytes a pixel
};

PlotPixels plotPixels(const PassBytes& pass, const SignalAnalysis& analysis);
std::string plotSvg(const PassBytes& pass, const SignalAnalysis& analysis);

}  // namespace keldrav
