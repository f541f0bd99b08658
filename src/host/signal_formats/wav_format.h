// SPDX-License-Identifier: GPL-2.0-or-later
// WAV files: the header of 8-bit unsigned mono samples that a record and an export both begin
// with, the export of passes with a loop of one pass, and the reading of a WAV's first channel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/machine/port_samples.h"

namespace keldrav {

// Passes of the period as a whole WAV file: the header, the data chunk (with its pad byte when
// odd) and a sampler chunk whose one loop is the period, forward, for ever.
std::string wavFile(std::span<const std::uint8_t> period, unsigned passes, unsigned rate);

// A WAV file's first channel, in the units of its samples: 0 to 255 for 8-bit, -32768 to 32767
// for 16-bit, -1 to 1 for floating point.
struct WavSamples {
  unsigned rate = 0;
  unsigned bits = 0;
  bool floating = false;
  std::vector<double> values;
  // The first loop of its sampler chunk, start and end sample both played.
  std::optional<std::pair<std::size_t, std::size_t>> loop;
};

// Reads 8- or 16-bit PCM or 32- or 64-bit floating point; a SignalFormatError otherwise.
WavSamples readWav(std::span<const std::uint8_t> file);

}  // namespace keldrav
