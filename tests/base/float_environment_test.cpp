// SPDX-License-Identifier: GPL-2.0-or-later
// The one conversion of the program's numbers to a 16-bit integer: rounded to the nearest, ties
// to even, and the overflow error outside the range.
#include "base/float_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "program_ending.h"

namespace keldrav {
namespace {

TEST(ToInt16Test, RoundsToNearestEvenAndRaisesOverflowOutsideTheRange) {
  struct Case {
    float value;
    int expected;
  };
  const Case inRange[] = {{100.5f, 100},      {101.5f, 102},       {-0.5f, 0}, {-1.5f, -2},
                          {32767.49f, 32767}, {-32768.5f, -32768}, {2.5f, 2},  {-2.5f, -2}};
  for (const Case& c : inRange)
    EXPECT_EQ(toInt16(c.value, Step::PortByte), c.expected) << c.value;
  for (float value : {32767.5f, -32769.0f, 1e30f, std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(errorRaisedBy([value] { toInt16(value, Step::PenIndex); }),
              (RunTimeError{ErrorNumber::Overflow, Step::PenIndex}))
        << value;
  }
}

}  // namespace
}  // namespace keldrav
