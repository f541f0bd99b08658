// SPDX-License-Identifier: GPL-2.0-or-later
// The ppdev port's system calls in order, and the start-up error lines that name the fix.
#include "host/port/ppdev_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

using Calls = std::vector<std::string>;

// The inner block ends the port's life before the last check, so the release and close made by its
// destruction show in the second list and not in the first.
TEST(PpdevPort, ClaimsDrivesTheDataLinesWritesEachByteAndReleases) {
  // The log stands outside the port because the fake is moved into it, and the calls must still be
  // readable once the port is gone.
  PpdevLog log;
  std::ostringstream warnings;
  {
    auto opened = PpdevPort::open("/dev/parport0", std::make_unique<FakePpdev>(log), warnings);
    ASSERT_TRUE(opened);
    auto& port = **opened;
    // Opening alone claims the port and sets the direction, where 0 is ppdev's value for output,
    // so the first byte already finds the lines driven.
    EXPECT_EQ(log.calls, (Calls{"open /dev/parport0", "claim", "datadir 0"}));
    // The lowest and highest byte with one between: 0x41 is logged as 65, and 0xFF must come out
    // as 255, not as a negative number.
    for (int value : {0x00, 0x41, 0xFF}) {
      port.write(static_cast<std::uint8_t>(value));
    }
  }
  EXPECT_EQ(log.calls, (Calls{"open /dev/parport0", "claim", "datadir 0", "data 0", "data 65",
                              "data 255", "release", "close"}));
  EXPECT_EQ(warnings.str(), "");
}

// One start-up failure: the call that fails, under the name the log gives it, its errno, and what
// must follow.
struct PpdevStartCase {
  const char* failing;
  int error;
  Calls calls;            // after the failure: what was opened is closed again
  const char* lineStart;  // which step failed
  const char* causeAndFix;
};

class PpdevStartFailure : public testing::TestWithParam<PpdevStartCase> {};

TEST_P(PpdevStartFailure, UndoesWhatWasDoneAndNamesTheFix) {
  const PpdevStartCase& c = GetParam();
  PpdevLog log{{}, c.failing, c.error};
  std::ostringstream warnings;
  auto opened = PpdevPort::open("/dev/parport1", std::make_unique<FakePpdev>(log), warnings);
  ASSERT_FALSE(opened);
  // The failing call is in the log too, so a row's list holds it and then only the undoing.
  EXPECT_EQ(log.calls, c.calls);
  EXPECT_EQ(opened.error().status, 255);
  EXPECT_EQ(opened.error().line,
            std::string(c.lineStart) + " the parallel port /dev/parport1: " + c.causeAndFix);
}

// The undoing mirrors how far the start got: a failed open leaves nothing to close, a failed claim
// is closed but not released, and a failed direction is released first and then closed.
const Calls kOpenOnly{"open /dev/parport1"};
const Calls kClaimClosed{"open /dev/parport1", "claim", "close"};
const Calls kDirectionReleased{"open /dev/parport1", "claim", "datadir 0", "release", "close"};
const char* const kLoadModules =
    "no such device node; load the parport_pc and ppdev modules (modprobe parport_pc ppdev)";
const char* const kJoinLp =
    "permission denied; join the group lp (usermod -aG lp $USER, then log in again)";
const char* const kBusy =
    "the port is busy, held by another program or driver; end that one and try again";
const char* const kNoPort =
    "no parallel port behind this device node; check that the port is enabled and that "
    "parport_pc found it";

// The cause follows the errno while the line's start follows the step, so EBUSY and ENXIO each
// appear under both open and claim with the same advice. EIO has no advice of its own and shows
// the system's text.
INSTANTIATE_TEST_SUITE_P(
    Errors, PpdevStartFailure,
    testing::Values(PpdevStartCase{"open", ENOENT, kOpenOnly, "cannot open", kLoadModules},
                    PpdevStartCase{"open", EACCES, kOpenOnly, "cannot open", kJoinLp},
                    PpdevStartCase{"open", EPERM, kOpenOnly, "cannot open", kJoinLp},
                    PpdevStartCase{"open", ENXIO, kOpenOnly, "cannot open", kNoPort},
                    // ppdev finds the port behind the node only when it is first claimed.
                    PpdevStartCase{"claim", ENXIO, kClaimClosed, "cannot claim", kNoPort},
                    PpdevStartCase{"claim", ENOTTY, kClaimClosed, "cannot claim",
                                   "not a ppdev device; give a ppdev node such as /dev/parport0"},
                    PpdevStartCase{"open", EBUSY, kOpenOnly, "cannot open", kBusy},
                    // Another program claimed the port exclusively.
                    PpdevStartCase{"claim", EBUSY, kClaimClosed, "cannot claim", kBusy},
                    PpdevStartCase{"datadir", EIO, kDirectionReleased,
                                   "cannot set the data lines to output on", std::strerror(EIO)}),
    [](const testing::TestParamInfo<PpdevStartCase>& row) {
      // Gives names such as claim_EBUSY. Call and errno are both needed, since either alone
      // repeats and the names in a suite must differ.
      return std::string(row.param.failing) + "_" + strerrorname_np(row.param.error);
    });

TEST(PpdevPort, AFailingWriteIsToldOnceAndTheStreamGoesOn) {
  PpdevLog log{{}, "data", EIO};
  std::ostringstream warnings;
  auto opened = PpdevPort::open("/dev/parport0", std::make_unique<FakePpdev>(log), warnings);
  ASSERT_TRUE(opened);
  auto& port = **opened;
  port.write(1);
  port.write(2);
  EXPECT_EQ(lineCount(warnings.str()), 1);
  EXPECT_NE(warnings.str().find("/dev/parport0"), std::string::npos);
  EXPECT_NE(warnings.str().find(std::strerror(EIO)), std::string::npos);
  // The port is still open here, so the last call is the second byte and not a close: the write
  // after the failed one still reached the device.
  EXPECT_EQ(log.calls.back(), "data 2");
}

}  // namespace
}  // namespace keldrav
