// SPDX-License-Identifier: GPL-2.0-or-later
// Port bytes as sound samples, for every place that plays or keeps them (the record, the sound
// card, the page): their rate, the header of a WAV file of them, and their level at a volume.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace keldrav {

// The sample rate of --audio, of a .wav record when --rate is not given, and of the page.
inline constexpr unsigned kDefaultPortRate = 44100;

inline constexpr std::uint32_t kWavHeaderSize = 44;
// Where the header keeps the sizes that grow with the data.
inline constexpr std::size_t kWavRiffSizeOffset = 4;
inline constexpr std::size_t kWavDataSizeOffset = 40;
// The RIFF size of a file that is the header alone.
inline constexpr std::uint32_t kWavRiffSizeOfEmpty = kWavHeaderSize - 8;

// 16- and 32-bit fields of a WAV file, little-endian.
void putLittle16(std::uint8_t* at, std::uint16_t value);
void putLittle32(std::uint8_t* at, std::uint32_t value);

// RIFF, a PCM format chunk of 8-bit unsigned mono samples at the rate, and a data chunk of
// dataSize bytes, which follow the header.
std::array<std::uint8_t, kWavHeaderSize> wavHeader(unsigned rate, std::uint32_t dataSize);

// The sample a port byte plays at volume percent (0 to 100): the byte's distance from the
// midpoint 128 scaled, rounded half away from the midpoint.
std::uint8_t sampleLevel(std::uint8_t value, unsigned volume);

}  // namespace keldrav
