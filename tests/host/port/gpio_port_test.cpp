// SPDX-License-Identifier: GPL-2.0-or-later
// The GPIO port's requests and values through a fake chip, and the start-up error lines that
// name the fix.
#include "host/port/gpio_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "port_fakes.h"

namespace keldrav {
namespace {

using namespace port_testing;

using Calls = std::vector<std::string>;

// Opens a GpioPort over a fake GPIO system and compares the calls it makes, its warnings and its
// error lines with the text expected. The port owns the fake, but the fake writes to a GpioLog
// that belongs to the test, so the log can still be read once the port is gone. The same log tells
// the fake which call is to fail and with what errno. One test follows a good run to the release
// of the lines, a table goes through the failures at start-up, and the last test lets writes fail
// after a good open.
const GpioLines kPiLines{"/dev/gpiochip0", {5, 6, 13, 19, 26, 16, 20, 21}};
const char* const kRequest = "request 5,6,13,19,26,16,20,21 output attributes 0 consumer keldrav";

TEST(GpioPort, RequestsTheEightLinesAsOutputsSetsAllAtOncePerByteAndReleases) {
  GpioLog log;
  std::ostringstream warnings;
  {
    auto opened = GpioPort::open(kPiLines, std::make_unique<FakeGpio>(log), warnings);
    ASSERT_TRUE(opened) << opened.error().line;
    // The chip's descriptor is closed once the lines are held by their own.
    EXPECT_EQ(log.calls, (Calls{"open /dev/gpiochip0", "chip info", kRequest, "close chip"}));
    // Drops the start-up calls, so the comparison below covers just the writes and the release.
    log.calls.clear();
    PortSink& port = **opened;
    for (int value : {0x00, 0x01, 0x80, 0xA5, 0xFF})
      port.write(static_cast<std::uint8_t>(value));
    // A run of bytes must give one set call for each byte, in order: 0x41 is logged as 65 and 0x42
    // as 66.
    const std::uint8_t pass[] = {0x41, 0x42};
    port.write(pass);
  }
  // The port was destroyed at the end of the block above, which is what releases the lines. Mask
  // 255 in each call means all eight lines change together, even for the value 0.
  EXPECT_EQ(log.calls,
            (Calls{"set 0 mask 255", "set 1 mask 255", "set 128 mask 255", "set 165 mask 255",
                   "set 255 mask 255", "set 65 mask 255", "set 66 mask 255", "release lines"}));
  EXPECT_EQ(warnings.str(), "");
}

struct GpioStartCase {
  const char* name;
  GpioLog log;
  Calls calls;  // after the open: what was opened is closed again
  std::string line;
};

class GpioStartFailure : public testing::TestWithParam<GpioStartCase> {};

TEST_P(GpioStartFailure, ClosesTheChipAndNamesTheFix) {
  const GpioStartCase& c = GetParam();
  GpioLog log = c.log;
  std::ostringstream warnings;
  auto opened = GpioPort::open(kPiLines, std::make_unique<FakeGpio>(log), warnings);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().status, 255);
  EXPECT_EQ(opened.error().line, c.line);
  Calls calls{"open /dev/gpiochip0"};
  calls.insert(calls.end(), c.calls.begin(), c.calls.end());
  EXPECT_EQ(log.calls, calls);
  EXPECT_EQ(warnings.str(), "");
}

// The name must be spelt as the fake compares it: "open", "chip info", "request" or "set". The
// fake returns the error negated from that call, and the others succeed.
GpioLog failing(const char* call, int error) {
  GpioLog log;
  log.failing = call;
  log.error = error;
  return log;
}

// The fake does not log the question for the owner's group, so it never appears among the expected
// calls.
GpioLog withGroup(std::optional<std::string> group) {
  GpioLog log = failing("open", EACCES);
  log.group = std::move(group);
  return log;
}

GpioLog withLines(std::uint32_t count) {
  GpioLog log;
  log.lineCount = count;
  return log;
}

// Lines 5 and 6 free, 13 held: the kernel refuses the request as busy.
GpioLog busy(GpioLog::Holder holder) {
  GpioLog log = failing("request", EBUSY);
  log.used = {std::move(holder)};
  return log;
}

const Calls kClosed{"chip info", "close chip"};
// A refused request gives no descriptor for the lines, so only the chip is closed.
const Calls kRequestClosed{"chip info", kRequest, "close chip"};
// The lines are looked up in the order of the request, and the search ends at the first one in
// use: 13 is held, so 19 and those after it are not asked about.
const Calls kBusyLookedUp{"chip info",   kRequest,       "line info 5",
                          "line info 6", "line info 13", "close chip"};
// Here no line turns out to be held, so all eight are looked up before the general message is
// given.
const Calls kAllLookedUp{"chip info",    kRequest,       "line info 5",  "line info 6",
                         "line info 13", "line info 19", "line info 26", "line info 16",
                         "line info 20", "line info 21", "close chip"};
const char* const kJoinGpio =
    "cannot open the GPIO chip /dev/gpiochip0: permission denied; join the group gpio that owns "
    "it (usermod -aG gpio $USER, then log in again)";
const char* const kJoinTheOwner =
    "cannot open the GPIO chip /dev/gpiochip0: permission denied; join the group that owns the "
    "chip (gpio on Raspberry Pi OS: usermod -aG gpio $USER, then log in again)";

INSTANTIATE_TEST_SUITE_P(
    Errors, GpioStartFailure,
    testing::Values(
        GpioStartCase{"NoSuchChip",
                      failing("open", ENOENT),
                      {},
                      "cannot open the GPIO chip /dev/gpiochip0: no such chip; ls /dev/gpiochip* "
                      "lists the chips there are"},
        GpioStartCase{"NoPermission", withGroup("gpio"), {}, kJoinGpio},
        GpioStartCase{"NoPermissionOther",
                      withGroup("plugdev"),
                      {},
                      "cannot open the GPIO chip /dev/gpiochip0: permission denied; join the "
                      "group plugdev that owns it (usermod -aG plugdev $USER, then log in again)"},
        // A chip of root's own group, or one whose group has no name, has no group to name.
        GpioStartCase{"NoPermissionRootGroup", withGroup("root"), {}, kJoinTheOwner},
        GpioStartCase{"NoPermissionUnknownGroup", withGroup(std::nullopt), {}, kJoinTheOwner},
        GpioStartCase{"NotAChip", failing("chip info", ENOTTY), kClosed,
                      "cannot read the GPIO chip /dev/gpiochip0: not a GPIO chip; give a chip's "
                      "node such as /dev/gpiochip0 (ls /dev/gpiochip* lists them)"},
        GpioStartCase{"ALineTheChipLacks", withLines(26), kClosed,
                      "cannot request line 26 of the GPIO chip /dev/gpiochip0: no such line; it "
                      "has 26 lines, 0 to 25"},
        GpioStartCase{"AChipOfOneLine", withLines(1), kClosed,
                      "cannot request line 5 of the GPIO chip /dev/gpiochip0: no such line; it "
                      "has 1 line"},
        GpioStartCase{"ALineTheKernelRefuses", failing("request", EINVAL), kRequestClosed,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: the chip refuses one of them; it has 32 lines, 0 to 31"},
        GpioStartCase{"ALineInUse", busy({13, "GPIO13", "spi0 CS1"}), kBusyLookedUp,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: line 13 (GPIO13) is in use by spi0 CS1; free it or "
                      "choose another line"},
        // Names that fill their fields to the last byte, and a holder that gives no name.
        GpioStartCase{"ALineInUseLongNames", busy({13, std::string(40, 'n'), std::string(40, 'c')}),
                      kBusyLookedUp,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: line 13 (" +
                          std::string(32, 'n') + ") is in use by " + std::string(32, 'c') +
                          "; free it or choose another line"},
        GpioStartCase{"ALineInUseNoNames", busy({13, "", ""}), kBusyLookedUp,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: line 13 is in use by a driver that gives no name; free it "
                      "or choose another line"},
        // Freed again between the request and the look.
        GpioStartCase{"ABusyLineNoLongerHeld", failing("request", EBUSY), kAllLookedUp,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: a line is in use by another program or driver; free it "
                      "or choose other lines"},
        GpioStartCase{"AnOldKernel", failing("request", ENOTTY), kRequestClosed,
                      "cannot request the lines 5,6,13,19,26,16,20,21 of the GPIO chip "
                      "/dev/gpiochip0: this kernel lacks the GPIO interface v2 (Linux 5.10 or "
                      "later has it)"},
        GpioStartCase{
            "AnotherError",
            failing("open", EIO),
            {},
            std::string("cannot open the GPIO chip /dev/gpiochip0: ") + std::strerror(EIO)}),
    [](const testing::TestParamInfo<GpioStartCase>& row) { return row.param.name; });

TEST(GpioPort, AFailingWriteIsToldOnceAndTheStreamGoesOn) {
  // Only the set call fails, so the open goes through and the error first shows at a write.
  GpioLog log = failing("set", EIO);
  std::ostringstream warnings;
  auto opened = GpioPort::open(kPiLines, std::make_unique<FakeGpio>(log), warnings);
  ASSERT_TRUE(opened);
  (*opened)->write(1);
  (*opened)->write(2);
  // Both writes fail, but the whole text is compared, so a second warning would break the match.
  EXPECT_EQ(warnings.str(), std::string("keldrav: setting the GPIO lines of /dev/gpiochip0 "
                                        "failed: ") +
                                std::strerror(EIO) + "; playing goes on\n");
  // The second byte was still sent to the chip after the first had failed. The port is still alive
  // here, so no release follows it in the log.
  EXPECT_EQ(log.calls.back(), "set 2 mask 255");
}

}  // namespace
}  // namespace keldrav
