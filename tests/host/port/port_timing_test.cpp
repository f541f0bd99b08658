// SPDX-License-Identifier: GPL-2.0-or-later
// The tally of paced bytes: each byte's lateness, a block's bytes each a period apart, its
// quantiles within the buckets' few per cent, and the rate the runs kept.
#include "host/port/port_timing.h"

#include <gtest/gtest.h>

namespace keldrav {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

void expectNear(nanoseconds got, nanoseconds expected) {
  EXPECT_NEAR(static_cast<double>(got.count()), static_cast<double>(expected.count()),
              0.035 * static_cast<double>(expected.count()) + 1);
}

TEST(TimingTally, QuantilesOfEachBytesLateness) {
  const TimingTally::TimePoint start{};
  const nanoseconds period = milliseconds(1);
  const struct {
    const char* name;
    std::size_t block;  // bytes that went out together
    nanoseconds step;   // lateness of each block's last byte: the block's number times this
    std::size_t blocks;
    nanoseconds p50, p99, p999, max;
  } cases[] = {
      {"each byte late by its number of microseconds", 1, microseconds(1), 1000, microseconds(500),
       microseconds(990), microseconds(999), microseconds(999)},
      {"blocks of five, each on time: the first byte is four periods late", 5, nanoseconds(0), 200,
       milliseconds(2), milliseconds(4), milliseconds(4), milliseconds(4)},
      {"on time to the nanosecond", 1, nanoseconds(0), 10, nanoseconds(0), nanoseconds(0),
       nanoseconds(0), nanoseconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimingTally tally;
    tally.startRun();
    for (std::size_t k = 0; k < c.blocks; ++k) {
      const auto due = start + period * static_cast<std::int64_t>((k + 1) * c.block - 1);
      tally.sent(due + c.step * static_cast<std::int64_t>(k), due, c.block, period);
    }
    EXPECT_EQ(tally.bytes(), c.block * c.blocks);
    expectNear(tally.late(0.5), c.p50);
    expectNear(tally.late(0.99), c.p99);
    expectNear(tally.late(0.999), c.p999);
    EXPECT_EQ(tally.latest(), c.max);
  }
}

TEST(TimingTally, TheRateKeptOverRunsLeavesThePausesBetweenThemOut) {
  TimingTally tally;
  EXPECT_EQ(tally.keptRate(), 0);
  TimingTally::TimePoint at{};
  for (int run = 0; run < 3; ++run) {
    tally.startRun();
    for (int k = 0; k < 1001; ++k) {
      tally.sent(at, at, 1, milliseconds(1));
      at += microseconds(999);  // a little fast: 1001 bytes a second
    }
    at += milliseconds(500);  // a pause, no part of any run
  }
  EXPECT_NEAR(tally.keptRate(), 1'000'000.0 / 999, 0.01);
}

}  // namespace
}  // namespace keldrav
