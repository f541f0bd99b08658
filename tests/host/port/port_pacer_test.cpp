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

TEST_F(PortPacerTest, TheRunCountsFromTheMomentItsFirstByteHasGoneOut) {
  PortPacer paced = pacer(1000);
  paced.pace();
  time.advance(milliseconds(5));  // the first write is slow
  paced.sent();
  for (int k = 1; k <= 5; ++k) {
    paced.pace();
    paced.sent();
    if (k == 1)
      time.advance(milliseconds(3));  // a later slow write shifts nothing
  }
  ASSERT_EQ(time.sleeps.size(), 2u);
  EXPECT_EQ(at(0), milliseconds(6));   // byte 1
  EXPECT_EQ(at(1), milliseconds(10));  // byte 5; bytes 2 to 4 were due by then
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

// A stream's reader and a file get the bytes in blocks: each block once its last byte is due,
// so that no byte goes early and the average rate stays exact, and never more than a block's
// time late on a clock that wakes on time.
TEST_F(PortPacerTest, BlocksGoOnceTheirLastByteIsDueAndNoByteEarly) {
  const struct {
    PortPacer::Timing timing;
    unsigned rate;
    std::size_t block;  // the longest block
    bool watched;       // the sleeps watch the clock
  } cases[] = {
      {PortPacer::Timing::Exact, 8000, 1, true},
      {PortPacer::Timing::Stream, 8000, 40, false},
      {PortPacer::Timing::Stream, 44100, 220, false},
      {PortPacer::Timing::Stream, 100, 1, false},
      {PortPacer::Timing::Coarse, 8000, 800, false},
      {PortPacer::Timing::Coarse, 192000, 19200, false},
      {PortPacer::Timing::Coarse, 3, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.timing) << " at " << c.rate);
    time = FakeTime{};
    PortPacer paced = pacer(c.rate, c.timing);
    EXPECT_EQ(paced.blockLength(1'000'000), c.block);
    EXPECT_EQ(paced.blockLength(5), std::min<std::size_t>(5, c.block));
    // A second of bytes, handed over in passes of 299 as the player does.
    const std::uint64_t total = c.rate;
    std::uint64_t sent = 0;
    std::size_t blocks = 0;
    while (sent < total) {
      std::size_t pass = static_cast<std::size_t>(std::min<std::uint64_t>(299, total - sent));
      while (pass > 0) {
        const std::size_t block = paced.blockLength(pass);
        paced.pace(block);
        ++blocks;
        const nanoseconds firstDue = nanoseconds(seconds(sent)) / c.rate;
        sent += block;
        const nanoseconds lastDue = nanoseconds(seconds(sent - 1)) / c.rate;
        EXPECT_GE(time.now - start, lastDue) << "a byte went early";
        EXPECT_LE(time.now - start - firstDue, nanoseconds(seconds(c.block)) / c.rate);
        pass -= block;
      }
    }
    EXPECT_EQ(time.now - start, nanoseconds(seconds(total - 1)) / c.rate);
    // Only a run's first byte alone is due at once.
    EXPECT_EQ((c.watched ? time.sleeps : time.coarseSleeps).size(),
              c.block > 1 ? blocks : blocks - 1);
    EXPECT_TRUE((c.watched ? time.coarseSleeps : time.sleeps).empty());
  }
}

}  // namespace
}  // namespace keldrav
