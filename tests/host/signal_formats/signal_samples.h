// SPDX-License-Identifier: GPL-2.0-or-later
// Signals for the tests of the signal files: made from a rule for the bytes of each sample,
// and as the signal file a save writes.
#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "host/signal_formats/signal_conversion.h"
#include "host/signal_formats/signal_text_source.h"

namespace keldrav {

inline SampleBuffer signalOf(const std::function<double(int)>& sample) {
  SampleBuffer buffer;
  for (int i = 0; i < static_cast<int>(kPassLength); ++i)
    buffer[SampleBuffer::kFirstPlayed + i] = static_cast<float>(sample(i));
  return buffer;
}

// A drawn sine: rows 10 to 190.
inline SampleBuffer drawnSine() {
  return signalOf(
      [](int i) { return std::round(100 + 90 * std::sin(2 * std::numbers::pi * i / 299)); });
}

// Every byte 0 to 255 once, then the first ones again: each level, and steps of every size.
inline SampleBuffer everyByte() {
  return signalOf([](int i) { return (i * 97) % 256; });
}

inline std::string textOf(const SampleBuffer& buffer) {
  return exportSignal(buffer, SignalFormat::Text, {});
}

inline std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace keldrav
