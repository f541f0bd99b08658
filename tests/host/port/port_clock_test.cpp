// SPDX-License-Identifier: GPL-2.0-or-later
// How a paced wait is split into a sleep and a watched tail, the margin learned from the
// sleeps' lateness, and when the pacing thread asks for real-time priority: a real-time thread
// never watches the clock through most of a period.
#include "host/port/port_clock.h"

#include <gtest/gtest.h>

namespace keldrav {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(PortClockWait, ARealTimeThreadNeverWatchesThroughMostOfAPeriod) {
  // The wait left once a byte is written is the period less the write's own time; at
  // 4996 to 5000 bytes a second that is just under 200 µs, the least period paced at
  // real-time priority. However late the sleeps were, at most a quarter of it is watched.
  for (unsigned rate : {1000u, 4000u, 4996u, 4999u, 5000u}) {
    const nanoseconds period = nanoseconds(1'000'000'000) / rate;
    ASSERT_TRUE(pacesAtRealTime(period)) << rate;
    for (nanoseconds margin : {microseconds(10), microseconds(100), microseconds(5000)}) {
      for (nanoseconds write :
           {nanoseconds(0), nanoseconds(80), nanoseconds(1000), nanoseconds(30000)}) {
        SCOPED_TRACE(testing::Message() << rate << " bytes a second, a write of " << write.count()
                                        << " ns, a margin of " << margin.count() << " ns");
        const nanoseconds remaining = period - write;
        const nanoseconds watched =
            remaining - sleepBeforeWatching(remaining, margin, true, period);
        EXPECT_LE(watched, std::min(margin, period / 4));
        EXPECT_LE(watched, period / 2);
      }
    }
  }
}

TEST(PortClockWait, SleepsByTheWaitTheMarginAndThePriority) {
  const nanoseconds period = milliseconds(1);
  const struct {
    nanoseconds remaining;
    nanoseconds margin;
    bool realTime;
    nanoseconds slept;
  } cases[] = {
      {microseconds(50), microseconds(100), false, nanoseconds(0)},  // short waits are watched
      {microseconds(50), microseconds(100), true, nanoseconds(0)},
      {microseconds(150), microseconds(100), false, nanoseconds(0)},  // the processor is dear
      {microseconds(150), microseconds(100), true, microseconds(50)},
      {microseconds(201), microseconds(100), false, microseconds(101)},
      {microseconds(1000), microseconds(100), false, microseconds(900)},
      {microseconds(1000), microseconds(100), true, microseconds(900)},
      {microseconds(1000), microseconds(450), false, microseconds(550)},
      {microseconds(1000), microseconds(600), false, nanoseconds(0)},  // more than half
      // A machine that wakes its threads milliseconds late: watched all along, unless the
      // thread is real-time, which watches a quarter of the period at most.
      {microseconds(1000), milliseconds(3), false, nanoseconds(0)},
      {microseconds(1000), milliseconds(3), true, microseconds(750)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.remaining.count() << " ns, a margin of "
                                    << c.margin.count() << " ns, real time " << c.realTime);
    EXPECT_EQ(sleepBeforeWatching(c.remaining, c.margin, c.realTime, period), c.slept);
  }
  // Bytes closer together than twice the first margin are watched for, never at real time.
  EXPECT_TRUE(pacesAtRealTime(microseconds(200)));
  EXPECT_FALSE(pacesAtRealTime(nanoseconds(199'999)));
  EXPECT_FALSE(pacesAtRealTime(nanoseconds(1'000'000'000 / 44100)));
}

TEST(PortClockWait, TheMarginFollowsTheLatestLatenessOfTheLastEightSecondsOfSleeps) {
  WakeMargin margin;
  WakeMargin::TimePoint now{};
  EXPECT_EQ(margin.margin(now), kWatchedTail * 3 / 2);  // before any sleep
  const struct {
    const char* name;
    milliseconds time;     // a stretch of this long
    nanoseconds lateness;  // of a sleep each 100 ms, and at its end; zero for no sleep
    nanoseconds margin;    // the margin at its end
  } stretches[] = {
      {"the first margin still counts", milliseconds(5000), microseconds(80), microseconds(150)},
      {"eight seconds on it is forgotten", milliseconds(3100), microseconds(80), microseconds(120)},
      {"a late wake-up counts at once", milliseconds(100), milliseconds(4), milliseconds(6)},
      {"and for eight seconds of sleeps", milliseconds(7000), microseconds(10), milliseconds(6)},
      {"then no more, and never less than the first margin", milliseconds(1200), microseconds(10),
       kWatchedTail},
      {"late again", milliseconds(100), milliseconds(4), milliseconds(6)},
      {"seconds without a sleep tell nothing new", milliseconds(50'000), nanoseconds(0),
       milliseconds(6)},
      {"after a minute without one, a sleep is tried", milliseconds(12'000), nanoseconds(0),
       kWatchedTail},
  };
  for (const auto& stretch : stretches) {
    SCOPED_TRACE(stretch.name);
    for (milliseconds step(0); step < stretch.time; step += milliseconds(100)) {
      now += std::min(milliseconds(100), stretch.time - step);
      if (stretch.lateness > nanoseconds::zero())
        margin.woke(stretch.lateness, now);
    }
    EXPECT_EQ(margin.margin(now), stretch.margin);
  }
}

}  // namespace
}  // namespace keldrav
