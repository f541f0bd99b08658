// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the imports of keldrav-signal: arbitrary bytes as a CSV, WAV, raw or .arb
// file (the first byte picks which, and the levels). What is accepted is a pass of whole
// bytes within the levels asked, and every export of it converts back to the same signal.
#include <cmath>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "host/signal_formats/format_error.h"
#include "host/signal_formats/signal_conversion.h"

namespace keldrav {
namespace {

using fuzz::require;

constexpr SignalFormat kFormats[] = {SignalFormat::Csv, SignalFormat::Wav, SignalFormat::Raw,
                                     SignalFormat::Arb};

}  // namespace
}  // namespace keldrav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keldrav;
  if (size == 0)
    return 0;
  const SignalFormat format = kFormats[data[0] % 4];
  const Levels levels = (data[0] & 4) != 0 ? Levels::Drawable : Levels::Bytes;
  SampleBuffer signal;
  try {
    signal = importSignal(std::span(data + 1, size - 1), format, levels);
  } catch (const SignalFormatError&) {
    return 0;
  }
  const float top = levels == Levels::Drawable ? 199 : 255;
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    const float sample = signal[index];
    require(sample >= 0 && sample <= top && sample == std::floor(sample),
            "an imported sample is a whole level within the levels asked");
  }
  const std::string text = exportSignal(signal, SignalFormat::Text, {});
  for (const SignalFormat back : kFormats) {
    const std::string exported = exportSignal(signal, back, {});
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(exported.data()), exported.size());
    require(exportSignal(importSignal(bytes, back, Levels::Bytes), SignalFormat::Text, {}) == text,
            "an export converts back to the same signal file");
  }
  return 0;
}
