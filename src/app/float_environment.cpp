// The floating-point environment and the conversion to a 16-bit integer.
#include "app/float_environment.h"

#include <cfenv>
#include <cmath>

namespace keldrav {

void setFloatEnvironment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

std::int16_t toInt16(float value, Step step) {
  // nearbyint under round-to-nearest gives ties to even; the range test also catches
  // infinities, and the comparison is false for a not-a-number.
  const float rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0f && rounded <= 32767.0f))
    fatalError(6, step);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace keldrav
