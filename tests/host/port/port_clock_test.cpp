// SPDX-License-Identifier: GPL-2.0-or-later
// How a paced wait is split into a sleep and a watched tail, and when the pacing thread asks
// for real-time priority: a real-time thread never watches the clock through a whole period.
#include "host/port/port_clock.h"

#include <gtest/gtest.h>

namespace keldrav {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

TEST(PortClockWait, ARealTimeThreadNeverWatchesThroughAWholePeriod) {
  // The wait left once a byte is written is the period less the write's own time; at
  // 4996 to 5000 bytes a second that is just under 200 µs, the least period paced at
  // real-time priority.
  for (unsigned rate : {1000u, 4000u, 4996u, 4999u, 5000u}) {
    const nanoseconds period = nanoseconds(1'000'000'000) / rate;
    ASSERT_TRUE(pacesAtRealTime(period)) << rate;
    for (nanoseconds write :
         {nanoseconds(0), nanoseconds(80), nanoseconds(1000), nanoseconds(30000)}) {
      SCOPED_TRACE(testing::Message()
                   << rate << " bytes a second, a write of " << write.count() << " ns");
      const nanoseconds remaining = period - write;
      const nanoseconds watched = remaining - sleepBeforeWatching(remaining, true);
      EXPECT_LE(watched, kWatchedTail);
      EXPECT_LE(watched, period / 2);
    }
  }
}

TEST(PortClockWait, SleepsAndPriorityByTheWaitAndThePeriod) {
  const struct {
    nanoseconds remaining;
    bool realTime;
    nanoseconds slept;
  } cases[] = {
      {microseconds(50), false, nanoseconds(0)},  // short waits are watched whole
      {microseconds(50), true, nanoseconds(0)},
      {microseconds(150), false, nanoseconds(0)},  // getting the processor back costs more
      {microseconds(150), true, microseconds(50)},
      {microseconds(200), false, microseconds(100)},
      {microseconds(1000), false, microseconds(900)},
      {microseconds(1000), true, microseconds(900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.remaining.count() << " ns, real time " << c.realTime);
    EXPECT_EQ(sleepBeforeWatching(c.remaining, c.realTime), c.slept);
  }
  // Bytes closer together than twice the watched tail are watched for, never at real time.
  EXPECT_TRUE(pacesAtRealTime(microseconds(200)));
  EXPECT_FALSE(pacesAtRealTime(nanoseconds(199'999)));
  EXPECT_FALSE(pacesAtRealTime(nanoseconds(1'000'000'000 / 44100)));
}

}  // namespace
}  // namespace keldrav
