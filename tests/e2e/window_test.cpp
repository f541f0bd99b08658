// The window run under a virtual X display with real key events: the keypad with Num Lock on
// and off, typing an answer, Alt+Enter and PrtSc belonging to the host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "e2e/keldrav_run.h"

namespace keldrav::e2e {
namespace {

bool have(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string& command) {
  const int waited = std::system(command.c_str());
  return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool"))
      GTEST_SKIP() << "needs Xvfb and xdotool";
    display_ = ":" + std::to_string(150 + getpid() % 100);
    dir_ = freshDirectory("display");
    run("Xvfb " + display_ + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! >" +
        dir_ + "/xvfb.pid");
    for (int tries = 0;
         tries < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + display_.substr(1));
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  void TearDown() override {
    if (dir_.empty())
      return;
    keldrav_.reset();
    run("kill $(cat " + dir_ + "/xvfb.pid) 2>/dev/null");
  }

  // Starts keldrav in its window and waits for the window to be there.
  void startKeldrav() {
    keldrav_.emplace(RunOptions{.environment = {"DISPLAY=" + display_},
                                .video = "window",
                                .record = "port.raw",
                                .timeLimit = std::chrono::seconds(40)});
    ASSERT_EQ(run("DISPLAY=" + display_ +
                  " timeout 20 xdotool search --sync --name Generador >/dev/null 2>&1"),
              0)
        << readFile(keldrav_->dir() + "/stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Real key events, one after the other, with time for the program to take each.
  void keys(const std::string& names) {
    ASSERT_EQ(run("DISPLAY=" + display_ + " xdotool key --delay 60 " + names), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  std::string display_;
  std::string dir_;  // the display's own
  std::optional<Started> keldrav_;
};

// X keycodes of the keypad (the same with Num Lock on or off): 6, 2.
constexpr const char* kKeypad6 = "85";
constexpr const char* kKeypad2 = "88";

TEST_F(WindowTest, TheKeypadDrawsWithNumLockOnAndAnAnswerEndsTheProgram) {
  startKeldrav();
  keys("Escape Num_Lock");
  keys(std::string(kKeypad6) + " " + kKeypad6 + " " + kKeypad6 + " " + kKeypad2);
  keys(std::string("Num_Lock ") + kKeypad6 + " " + kKeypad6 + " " + kKeypad2);  // Num Lock off
  keys("Escape");
  keys("Escape");
  // Alt+Enter and PrtSc belong to the host: the answer stays "d" then "d", which selects
  // nothing, and "s" ends the program.
  keys("d alt+Return d Print Return s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  const std::string& played = ended.record;
  ASSERT_GE(played.size(), 299u);
  EXPECT_EQ(played.size() % 299, 0u);
  EXPECT_EQ(played.substr(0, 4), std::string("\x64\x64\x65\x00", 4));
  EXPECT_TRUE(std::filesystem::exists(ended.dir + "/keldrav-1.png"));
}

}  // namespace
}  // namespace keldrav::e2e
