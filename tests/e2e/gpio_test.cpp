// SPDX-License-Identifier: GPL-2.0-or-later
// The port on GPIO lines through the real binary, into a chip of the tests' own: a file that
// the preloaded fake chip answers for. The lines hold every byte of the record, requested as
// keldrav's outputs and released at the end; each refusal is one line with its status.
#include <linux/gpio.h>
#include <poll.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

const char* const kPiLines = "5,6,13,19,26,16,20,21";

// A chip file in a directory of its own, and the settings that load the fake chip for it.
struct FakeChip {
  std::string dir = freshDirectory("chip");
  std::string node = dir + "/gpiochip9";
  std::string log = dir + "/chip.log";
  std::string values = dir + "/values.bin";

  FakeChip() { writeFile(node, ""); }

  std::vector<std::string> environment(std::vector<std::string> more = {}) const {
    // Under qemu-user the preload is for the emulated program, not for the emulator itself.
    const std::string preload = std::string(throughLauncher() ? "QEMU_SET_ENV=" : "") +
                                "LD_PRELOAD=" + KELDRAV_FAKE_GPIO_CHIP_LIBRARY;
    more.insert(more.end(), {preload, "KELDRAV_FAKE_GPIO_CHIP=" + node,
                             "KELDRAV_FAKE_GPIO_LOG=" + log, "KELDRAV_FAKE_GPIO_VALUES=" + values,
                             // A sanitized keldrav lets the fake chip load ahead of its runtime.
                             "ASAN_OPTIONS=verify_asan_link_order=0"});
    return more;
  }
};

TEST(GpioPortTest, TheLinesGetEveryByteOfTheRecordPacedAndAreReleased) {
  const FakeChip chip;
  // A signal of several levels, three passes (Esc typed ahead of two keys), paced at a rate
  // high enough to keep the run short.
  const RunResult run = runKeldrav(
      {.script = "Esc wait 1 Kp6 wait 1 Kp8 wait 1 Kp6 wait 1 Kp8 Kp8 wait 1 Kp6 wait 1 Esc "
                 "\"ab\" Esc \"s\" Enter",
       .arguments = {"--rate=50000"},
       .environment = chip.environment(),
       .record = "port.raw",
       .port = chip.node + ":" + kPiLines});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.record.size(), 3u * 299u);
  EXPECT_EQ(readFile(chip.values), run.record);
  EXPECT_EQ(readFile(chip.log), "request " + std::string(kPiLines) + " flags " +
                                    std::to_string(GPIO_V2_LINE_FLAG_OUTPUT) +
                                    " consumer keldrav\nrelease\n");
}

// Lines whose every set takes 20 ms, a pass 6 s: a termination signal still ends the run
// within a second, between two bytes, unpaced or paced, and the lines hold a start of what
// the record kept.
TEST(GpioPortTest, ATerminationSignalEndsTheRunBetweenTwoSlowBytes) {
  for (const char* rate : {"", "--rate=1000"}) {
    SCOPED_TRACE(*rate ? rate : "unpaced");
    const FakeChip chip;
    std::vector<std::string> arguments;
    if (*rate)
      arguments.push_back(rate);
    Started keldrav({.script = "Esc wait 1 Esc wait 100 Esc \"s\" Enter",
                     .arguments = arguments,
                     .environment = chip.environment({"KELDRAV_FAKE_GPIO_SET_US=20000"}),
                     .record = "port.raw",
                     .port = chip.node + ":" + kPiLines,
                     .timeLimit = std::chrono::seconds(20)});
    ASSERT_TRUE(keldrav.waitUntil([&] { return readFile(chip.values).size() >= 3; }));
    ASSERT_TRUE(keldrav.sendSignal(SIGTERM));
    pollfd ended{keldrav.endedFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 1000), 1) << "still running a second after the signal";
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.signal, SIGTERM) << run.err;
    const std::string values = readFile(chip.values);
    EXPECT_LT(values.size(), 299u);
    EXPECT_EQ(run.record.substr(0, values.size()), values);
    EXPECT_NE(readFile(chip.log).find("release"), std::string::npos);
  }
}

struct GpioRefusal {
  const char* name;
  std::string lines;                     // after "CHIP:"; the chip is the fake one
  std::vector<std::string> environment;  // more settings of the fake chip
  int status;
  std::vector<std::string> mentions;  // in the one line
  bool unprivileged = false;
  bool bareChip = false;  // the chip given by a bare name, looked up in /dev
};

class GpioRefusalTest : public testing::TestWithParam<GpioRefusal> {};

TEST_P(GpioRefusalTest, IsOneLineWithItsStatusAndNothingStarts) {
  const GpioRefusal& c = GetParam();
  const FakeChip chip;
  if (c.unprivileged) {
    ::chmod(chip.node.c_str(), 0);
  }
  const std::string record = freshDirectory("records") + "/take.raw";
  writeFile(record, "an earlier take");
  const RunResult run =
      runKeldrav({.script = "\"s\" Enter",
                  .environment = chip.environment(c.environment),
                  .record = record,
                  .port = (c.bareChip ? "gpiochip-absent" : chip.node) + ":" + c.lines,
                  .unprivileged = c.unprivileged});
  if (c.unprivileged && run.status == kCannotDropPrivileges)
    GTEST_SKIP() << "cannot run keldrav as the user nobody here";
  EXPECT_EQ(run.status, c.status) << run.err;
  expectOneLineNaming(run, c.mentions);
  EXPECT_EQ(readFile(record), "an earlier take");
  EXPECT_EQ(readFile(chip.log), "") << "no line was requested";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GpioRefusalTest,
    testing::Values(
        GpioRefusal{"SevenLines", "5,6,13,19,26,16,20", {}, 2, {"--port", "7 GPIO lines given"}},
        GpioRefusal{
            "NoSuchChip", kPiLines, {}, 255, {"/dev/gpiochip-absent", "no such chip"}, false, true},
        GpioRefusal{"NoPermission", kPiLines, {}, 255, {"permission denied", "gpio"}, true},
        GpioRefusal{"ALineTheChipLacks",
                    kPiLines,
                    {"KELDRAV_FAKE_GPIO_LINES=20"},
                    255,
                    {"line 26", "it has 20 lines, 0 to 19"}},
        GpioRefusal{"ALineInUse",
                    kPiLines,
                    {"KELDRAV_FAKE_GPIO_BUSY=19"},
                    255,
                    {"line 19 (GPIO19) is in use by other-program"}}),
    CaseName{});

TEST(GpioPortTest, AFileThatIsNoChipIsRefused) {
  if (throughLauncher())
    GTEST_SKIP() << "qemu-user answers a request it does not know itself, not as the kernel";
  const std::string dir = freshDirectory("chip");
  writeFile(dir + "/not-a-chip", "");
  const RunResult run =
      runKeldrav({.script = "\"s\" Enter", .port = dir + "/not-a-chip:" + kPiLines});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("not a GPIO chip"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace keldrav::e2e
