// What a key check tells the keyboard and the port: whether anything was written to the
// screen or the port since the previous check, and when the port's writing stopped.
#include "host/machine/host_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/video_memory.h"

namespace keldrav {
namespace {

class LoggingKeys final : public KeySource {
 public:
  explicit LoggingKeys(std::vector<std::string>& log) : log_(log) {}
  KeyState checkKey(bool quiet) override {
    log_.push_back(quiet ? "quiet check" : "check");
    return KeyState::Empty;
  }
  KeyPress takeKey() override { return {}; }
  void discardKeys() override {}
  void bell() override {}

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

TEST(HostMachine, AKeyCheckIsQuietOnlyWhenNothingWasWrittenSinceThePreviousOne) {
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

}  // namespace
}  // namespace keldrav
