// SPDX-License-Identifier: GPL-2.0-or-later
// The host machine: what a key check tells the keyboard and the port (whether anything was
// written to the screen or the port since the previous check, and when the port's writing
// stopped), a standard output that cannot be written is not lost without a word, and the bell
// sounds where it was sent.
#include "host/machine/host_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video_memory.h"

namespace keldrav {
namespace {

// /dev/full fails every write as a full disk does.
TEST(HostMachineTest, AReportThatCannotReachStandardOutputGoesToStandardErrorToo) {
  EXPECT_EXIT(
      {
        ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
        HostMachine host(false, false);
        for (const char c : std::string_view("\r\nDisk full in module KELDRAV\r\n"))
          host.writeStdout(static_cast<std::uint8_t>(c));
        host.finishStdout();
        ::_exit(0);
      },
      testing::ExitedWithCode(0),
      "standard output could not be written: No space left on device\nDisk full in module "
      "KELDRAV\n");
}

class LoggingKeys final : public KeySource {
 public:
  explicit LoggingKeys(std::vector<std::string>& log) : log_(log) {}
  KeyState checkKey(bool quiet) override {
    log_.push_back(quiet ? "quiet check" : "check");
    return KeyState::Empty;
  }
  KeyPress takeKey() override { return {}; }
  void discardKeys() override {}

 private:
  std::vector<std::string>& log_;
};

class LoggingPort final : public PortSink {
 public:
  explicit LoggingPort(std::vector<std::string>& log) : log_(log) {}
  void write(std::uint8_t value) override { log_.push_back("byte " + std::to_string(value)); }
  void idle() override { log_.push_back("idle"); }

 private:
  std::vector<std::string>& log_;
};

TEST(HostMachineTest, AKeyCheckIsQuietOnlyWhenNothingWasWrittenSinceThePreviousOne) {
  resetVideoState();
  std::vector<std::string> log;
  LoggingKeys keys(log);
  LoggingPort port(log);
  HostMachine host(true, true);
  host.useKeys(keys);
  host.usePort(&port);
  const std::uint8_t pass[] = {7};

  host.checkKey();
  host.writePortBytes(0x378, pass);
  host.checkKey();  // a pass of the player, then its key poll
  host.writePortBytes(0x378, pass);
  host.checkKey();
  host.checkKey();  // the playing stopped: the port is told so, once
  host.checkKey();
  { VideoAccess video; }  // something drawn
  host.checkKey();
  host.checkKey();
  EXPECT_EQ(log,
            (std::vector<std::string>{"quiet check", "byte 7", "check", "byte 7", "check", "idle",
                                      "quiet check", "quiet check", "check", "quiet check"}));
}

// A headless run's bells are lines on standard error, one each.
TEST(HostMachineTest, EachBellOfARunWithoutSoundIsALine) {
  BellLine bellLine;
  HostMachine host(true, true);
  host.useBell(bellLine);
  testing::internal::CaptureStderr();
  host.bell();
  host.bell();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bell\nbell\n");
}

}  // namespace
}  // namespace keldrav
