// SPDX-License-Identifier: GPL-2.0-or-later
// The floating-point environment and the conversion to a 16-bit integer.
#include "base/float_environment.h"

#include <cfenv>
#include <cmath>

namespace keldrav {

void setFloatEnvironment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

std::optional<std::int16_t> roundToInt16(float value) {
  // Ties go to even: -32768.5 passes as -32768, 32767.5 becomes 32768 and fails. The test is
  // false for a not-a-number and catches the infinities.
  if (!(value >= -32768.5f && value < 32767.5f))
    return std::nullopt;
  // Rounded under the environment's rounding, to nearest with ties to even. (Adding and taking
  // away 1.5 * 2^23 would do it only where float sums are rounded to float: an x87 unit keeps
  // them at extended precision, and halves would be cut off instead.)
  return static_cast<std::int16_t>(std::nearbyint(value));
}

std::int16_t toInt16(float value, Step step) {
  const std::optional<std::int16_t> rounded = roundToInt16(value);
  if (!rounded)
    raiseError(ErrorNumber::Overflow, step);
  return *rounded;
}

}  // namespace keldrav
