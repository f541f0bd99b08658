// SPDX-License-Identifier: GPL-2.0-or-later
// The end-to-end harness itself: a run that outlasts its time limit is killed, and the test
// that made it fails with the reason.
#include "e2e/keldrav_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace keldrav::e2e {
namespace {

TEST(HarnessTest, ARunPastItsTimeLimitIsKilledAndFailsTheTest) {
  static RunResult run;
  // Standard input is a pipe kept open: the title waits for a key that never comes.
  EXPECT_NONFATAL_FAILURE(
      {
        Started keldrav({.input = Input::Pipe, .timeLimit = std::chrono::milliseconds(300)});
        run = keldrav.wait();
      },
      "was killed");
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(run.status, -1);
}

}  // namespace
}  // namespace keldrav::e2e
