// SPDX-License-Identifier: GPL-2.0-or-later
// A signal as other files and other files as a signal: the program's text, CSV, WAV, headerless
// bytes and the arbitrary-waveform text, all on bytes in memory. Exports hold the bytes a pass
// plays; imports cut a period, bring it to 299 samples and to the bytes or the drawable rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/machine/port_samples.h"
#include "signal/sample_buffer.h"

namespace keldrav {

inline constexpr std::size_t kPassLength =
    SampleBuffer::kLastPlayed - SampleBuffer::kFirstPlayed + 1;
// The most samples an export holds, passes and points together.
inline constexpr std::size_t kMostExportedSamples = std::size_t{1} << 25;

using PassBytes = std::array<std::uint8_t, kPassLength>;

enum class SignalFormat : std::uint8_t { Text, Csv, Wav, Raw, Arb };

// A file name's extension without its dot, in lower case; empty when it has none.
std::string lowerExtension(std::string_view path);

// The format a file name's extension names, in any case: .txt, .csv, .wav, .raw or .u8, .arb;
// nothing for another extension.
std::optional<SignalFormat> formatOfName(std::string_view path);
// The format of a file to convert: a name of no other format's extension is a signal file,
// as the program's own names (PRUEBA, SINE.TXT, MY.SIG) are.
SignalFormat formatOfInput(std::string_view path);

// The bytes one pass plays, as the player converts the samples; a SignalFormatError naming
// the first sample that ends the play with "Overflow".
PassBytes playedPass(const SampleBuffer& buffer);

// One period of points points, each the byte that the DAC holds at its moment: point j is the
// byte of sample floor(j * 299 / points).
std::vector<std::uint8_t> periodOfPoints(const PassBytes& pass, std::size_t points);

struct ExportSettings {
  unsigned rate = kDefaultPortRate;
  unsigned passes = 1;
  std::size_t points = kPassLength;
  bool normalized = false;  // CSV: -1 to 1 in place of the bytes
};

// The rate at which points points a period play the pass's frequency: rate * points / 299.
double rateOfPoints(unsigned rate, std::size_t points);

// The file of the format. A signal file is what a save writes; the others hold the bytes the
// passes play. A SignalFormatError for settings the format does not take.
std::string exportSignal(const SampleBuffer& buffer, SignalFormat format,
                         const ExportSettings& settings);

// A period brought in, in its own units; fullScale the range its format can hold, when it
// names one (16-bit and floating-point WAV, normalized CSV).
struct ImportedPeriod {
  std::vector<double> values;
  std::optional<std::pair<double, double>> fullScale;
};

enum class Levels : std::uint8_t { Bytes, Drawable };

// The period of a file of the format (not Text). CSV: one or two columns (time, value), its
// period the one its header names when it is keldrav's, else its whole length. WAV: the first
// channel, cut to the loop of its sampler chunk when it has one. Raw: the bytes. Arb: the
// values, as many as its "Data Points" says.
ImportedPeriod importPeriod(std::span<const std::uint8_t> file, SignalFormat format);

// The period as samples 21 to 319: brought to 299 samples (each the mean of the values in its
// stretch of the period, or for a period of fewer values interpolated linearly at the middle of
// its stretch), whole bytes 0 to 255 kept as they are, other values scaled from their full
// scale (or their lowest and highest value) to 0 to 255, or to the rows 0 to 199 for Drawable.
SampleBuffer signalOfPeriod(const ImportedPeriod& period, Levels levels);

// A whole file of the format as a signal; a signal file read as the program's load reads it,
// whose refusal is the program's run-time error.
SampleBuffer importSignal(std::span<const std::uint8_t> file, SignalFormat format, Levels levels);

}  // namespace keldrav
