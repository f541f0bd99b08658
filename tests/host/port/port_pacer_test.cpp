// SPDX-License-Identifier: GPL-2.0-or-later
// Clock pacing on a fake clock: the due time of each byte of a run, catching up after a late
// byte, new runs after a pause, no drift over a long run, and coarse steps where nobody hears
// the timing.
#include "host/port/port_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

class PortPacerTest : public testing::Test {
 protected:
  PortPacer pacer(unsigned rate, PortPacer::Timing timing = PortPacer::Timing::Exact) {
    return PortPacer(rate, std::make_unique<FakePortClock>(time), timing);
  }
  nanoseconds at(std::size_t sleep) const { return time.sleeps.at(sleep) - start; }

  FakeTime time;
  PortClock::TimePoint start = time.now;
};

TEST_F(PortPacerTest, ByteKOfARunWaitsUntilKOverRate) {
  PortPacer paced = pacer(1000);
  for (int i = 0; i < 5; ++i) {
    paced.pace();
  }
  ASSERT_EQ(time.sleeps.size(), 4u);  // the run's first byte goes at once
  for (std::size_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(at(k - 1), milliseconds(k));
  }
}

TEST_F(PortPacerTest, TheRunCountsFromItsFirstBytesOwnTime) {
  PortPacer paced = pacer(1000);
  paced.pace();                   // byte 0, handed over at 0
  time.advance(milliseconds(5));  // its write is slow: bytes 1 to 4 fell due meanwhile
  for (int k = 1; k <= 9; ++k) {
    paced.pace();
    if (k == 1)
      time.advance(milliseconds(3));  // a later slow write shifts nothing either
  }
  // Bytes 1 to 8 were due by 8 ms and went at once; byte 9 waited for 9 ms after byte 0.
  ASSERT_EQ(time.sleeps.size(), 1u);
  EXPECT_EQ(at(0), milliseconds(9));
}

TEST_F(PortPacerTest, ALateByteIsCaughtUpWithoutShiftingTheRun) {
  PortPacer paced = pacer(1000);
  paced.pace();                    // byte 0 at 0
  paced.pace();                    // byte 1 at 1 ms
  time.advance(milliseconds(50));  // the writer is held up, but not long enough for a new run
  for (int k = 2; k <= 51; ++k) {
    paced.pace();  // due at k ms, all already past: they go at once
  }
  EXPECT_EQ(time.sleeps.size(), 1u);
  paced.pace();  // byte 52 is due at 52 ms, still on the first run's schedule
  ASSERT_EQ(time.sleeps.size(), 2u);
  EXPECT_EQ(at(1), milliseconds(52));
}

TEST_F(PortPacerTest, APauseOfMoreThan100MsStartsANewRun) {
  PortPacer paced = pacer(1000);
  paced.pace();  // a run from 0
  time.advance(milliseconds(100));
  paced.pace();  // 100 ms is no pause yet: byte 1 of the same run, late, goes at once
  paced.pace();  // byte 2, late too
  EXPECT_TRUE(time.sleeps.empty());
  time.advance(milliseconds(101));
  paced.pace();  // at 201 ms: the first byte of a new run
  paced.pace();
  ASSERT_EQ(time.sleeps.size(), 1u);
  EXPECT_EQ(at(0), milliseconds(202));
}

TEST_F(PortPacerTest, DueTimesAreExactOverALongRun) {
  // 3 Hz has no exact nanosecond step: the times are counted from the run's start, not
  // added up, so every third byte lands on a whole second.
  PortPacer slow = pacer(3);
  for (int k = 0; k <= 3; ++k) {
    slow.pace();
  }
  EXPECT_EQ(at(0), nanoseconds(333'333'333));
  EXPECT_EQ(at(1), nanoseconds(666'666'666));
  EXPECT_EQ(at(2), seconds(1));

  time = FakeTime{};
  PortPacer paced = pacer(44100);
  for (int k = 0; k <= 44100 * 10; ++k) {
    paced.pace();
  }
  EXPECT_EQ(time.sleeps.back() - start, seconds(10));
  EXPECT_EQ(time.sleeps[44100 - 1] - start, seconds(1));
}

TEST_F(PortPacerTest, CoarseTimingSleepsAMillisecondOrMoreAndKeepsTheAverageRate) {
  std::vector<std::string> log;
  time.log = &log;
  for (unsigned rate : {44100u, 8000u, 1000u, 300u}) {
    SCOPED_TRACE(rate);
    time.now = start;
    time.coarseSleeps.clear();
    log.clear();
    PortPacer paced = pacer(rate, PortPacer::Timing::Coarse);
    paced.beginStretch();
    for (unsigned k = 0; k <= rate; ++k) {  // one second of bytes
      paced.pace();
      const nanoseconds due = nanoseconds(seconds(k)) / rate;
      EXPECT_GE(time.now - start, due) << "byte " << k << " went out early";
      EXPECT_LE(time.now - start, due + PortPacer::kCoarseStep) << "byte " << k;
    }
    EXPECT_EQ(time.now - start, seconds(1)) << "the last byte was late";
    EXPECT_TRUE(time.sleeps.empty());
    ASSERT_FALSE(time.coarseSleeps.empty());
    EXPECT_LE(time.coarseSleeps.size(), 1000u);
    for (std::size_t i = 1; i < time.coarseSleeps.size(); ++i)
      EXPECT_GE(time.coarseSleeps[i] - time.coarseSleeps[i - 1], PortPacer::kCoarseStep);
    paced.stop();
    // Nobody hears the bytes, so nothing asks for real-time priority.
    EXPECT_EQ(std::count(log.begin(), log.end(), "coarse sleep"), std::ssize(log));
  }
}

}  // namespace
}  // namespace keldrav
