// SPDX-License-Identifier: GPL-2.0-or-later
// The signal's formats and the pass's harmonics, given to the page's script.
#include "host/web/web_signal.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "host/machine/port_samples.h"
#include "host/signal_formats/converted_file.h"
#include "host/signal_formats/signal_analysis.h"
#include "host/signal_formats/signal_conversion.h"
#include "host/signal_formats/signal_text_source.h"

namespace {

// The outcome of the last export or import. Both strings live at namespace scope because the page
// reads them through raw pointers in later calls; the next export or import replaces them, so a
// pointer got earlier must not be kept across one.
std::string made;
std::string refusal;

// Runs make and keeps the file it returns. A SignalRefusal becomes 0 and its line; an exception of
// another type is not caught here.
template <class Make>
int answer(Make&& make) {
  // Cleared before make runs, so that a refused call does not leave the previous file to be taken
  // for its own.
  made.clear();
  refusal.clear();
  try {
    made = make();
    return 1;
  } catch (const keldrav::SignalRefusal& refused) {
    refusal = refused.line();
    return 0;
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int keldrav_signal_export(const char* name, const std::uint8_t* bytes,
                                               std::size_t size, const char* out, unsigned passes) {
  return answer([&] {
    const std::span<const std::uint8_t> file(bytes, size);
    const keldrav::SampleBuffer signal = keldrav::signalNamed(name, [&] {
      keldrav::SignalTextInMemory text(file);
      return keldrav::readSignalText(text);
    });
    keldrav::ExportSettings settings;
    settings.passes = passes;
    // Looked up once the signal is read, so a refusal of the file itself comes before one of the
    // out name. Both are thrown inside answer, which turns them into 0.
    const std::optional<keldrav::SignalFormat> format = keldrav::formatOfName(out);
    if (!format)
      throw keldrav::SignalRefusal{out, "its extension names no format"};
    return keldrav::convertedFile(name, signal, out, *format, settings);
  });
}

EMSCRIPTEN_KEEPALIVE int keldrav_signal_converts(const char* name) {
  return keldrav::formatOfInput(name) != keldrav::SignalFormat::Text ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int keldrav_signal_import(const char* name, const std::uint8_t* bytes,
                                               std::size_t size) {
  return answer([&] {
    // The name alone decides how the bytes are read, and serves as the name of the text made from
    // them too.
    const keldrav::SampleBuffer signal = keldrav::signalOfFile(
        name, std::span(bytes, size), keldrav::formatOfInput(name), keldrav::Levels::Bytes);
    return keldrav::convertedFile(name, signal, name, keldrav::SignalFormat::Text, {});
  });
}

// To be read with its size: a WAV can hold zero bytes, so nothing marks the end.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* keldrav_signal_made() {
  return reinterpret_cast<const std::uint8_t*>(made.data());
}

EMSCRIPTEN_KEEPALIVE std::size_t keldrav_signal_made_size() {
  return made.size();
}

EMSCRIPTEN_KEEPALIVE const char* keldrav_signal_refusal() {
  return refusal.c_str();
}

// Rounds down, so that a last, partial pass is not counted.
EMSCRIPTEN_KEEPALIVE unsigned keldrav_signal_most_passes() {
  return static_cast<unsigned>(keldrav::kMostExportedSamples / keldrav::kPassLength);
}

// Rounds up to whole passes: with passes of 299 and a rate of, say, 1000, (1000 + 298) / 299 gives
// 4.
EMSCRIPTEN_KEEPALIVE unsigned keldrav_signal_second_passes() {
  return static_cast<unsigned>((keldrav::kDefaultPortRate + keldrav::kPassLength - 1) /
                               keldrav::kPassLength);
}

EMSCRIPTEN_KEEPALIVE const double* keldrav_pass_harmonics(const std::uint8_t* pass,
                                                          std::size_t count) {
  // Static so that the pointer returned outlives the call; the next call writes over it.
  static std::array<double, 1 + keldrav::kHarmonicsShown> shown;
  // Tested before the copy, which writes count bytes into a buffer of fixed size.
  if (count != keldrav::kPassLength)
    return nullptr;
  keldrav::PassBytes bytes{};
  std::copy_n(pass, count, bytes.begin());
  const keldrav::SignalAnalysis analysis = keldrav::analysePass(bytes, keldrav::kDefaultPortRate);
  // Slot 0 is the frequency and each harmonic sits at its own number, hence the one extra element.
  shown[0] = analysis.passFrequency;
  for (const keldrav::Harmonic& harmonic : analysis.harmonics)
    shown[harmonic.number] = harmonic.decibels;
  return shown.data();
}
}
