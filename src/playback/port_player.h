// SPDX-License-Identifier: GPL-2.0-or-later
// The port player: samples 21 to 319 as bytes to the first parallel port, pass after pass,
// one key poll after each pass, until Esc.
#pragma once

#include <cstdint>
#include <optional>

#include "signal/sample_buffer.h"

namespace keldrav {

inline constexpr std::uint16_t kPrinterDataPort = 888;  // LPT1's data register, 0x378

// The byte a sample sends: rounded to a 16-bit integer, its low 8 bits; nothing for a sample
// outside the 16-bit range, which ends the play with error 6.
std::optional<std::uint8_t> portByte(float sample);

void playSignal(SampleBuffer& buffer);

}  // namespace keldrav
