// SPDX-License-Identifier: GPL-2.0-or-later
// Port bytes as sound samples.
#include "host/machine/port_samples.h"

#include <algorithm>
#include <cstring>

namespace keldrav {

void putLittle16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLittle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kWavHeaderSize> wavHeader(unsigned rate, std::uint32_t dataSize) {
  std::array<std::uint8_t, kWavHeaderSize> header{};
  std::uint8_t* h = header.data();
  std::memcpy(h, "RIFF", 4);
  putLittle32(h + 4, kWavRiffSizeOfEmpty + dataSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLittle32(h + 16, 16);    // format chunk size
  putLittle16(h + 20, 1);     // PCM
  putLittle16(h + 22, 1);     // mono
  putLittle32(h + 24, rate);  // samples per second
  putLittle32(h + 28, rate);  // bytes per second: one byte a sample
  putLittle16(h + 32, 1);     // block align
  putLittle16(h + 34, 8);     // bits per sample
  std::memcpy(h + 36, "data", 4);
  putLittle32(h + 40, dataSize);
  return header;
}

std::uint8_t sampleLevel(std::uint8_t value, unsigned volume) {
  const int scaled = (value - 128) * static_cast<int>(std::min(volume, 100u));
  const int rounded = (scaled >= 0 ? scaled + 50 : scaled - 50) / 100;
  return static_cast<std::uint8_t>(128 + rounded);
}

}  // namespace keldrav
