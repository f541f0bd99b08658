// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one floating-point environment, and the one conversion of a number to a
// 16-bit integer (buffer index, port byte, text row).
#pragma once

#include <cstdint>
#include <optional>

#include "base/run_time_error.h"

namespace keldrav {

// Rounding to nearest with ties to even; no condition pending.
void setFloatEnvironment();

// Rounds to nearest, ties to even; nothing for a result outside -32768 to 32767, an infinity
// or a not-a-number.
std::optional<std::int16_t> roundToInt16(float value);

// roundToInt16, where nothing ends the program with error 6 "Overflow" at the given step.
std::int16_t toInt16(float value, Step step);

}  // namespace keldrav
