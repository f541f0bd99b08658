// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer between the window and the program: fifteen keys, the bell, the close,
// and the quiet checks of a program that waits for a key.
#include "host/window/window_keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "pc/pc_keys.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

TEST(WindowKeyboardTest, KeysWaitInOrderInABufferOfFifteen) {
  WindowKeyboard keyboard;
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  for (std::uint8_t key = 1; key <= 16; ++key)
    keyboard.press({key, 0});
  EXPECT_EQ(keyboard.takeBells(), 1);  // the sixteenth is lost with a beep
  for (std::uint8_t key = 1; key <= 15; ++key) {
    ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
    EXPECT_EQ(keyboard.takeKey().character, key);
  }
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
}

TEST(WindowKeyboardTest, DiscardedKeysAreGone) {
  WindowKeyboard keyboard;
  keyboard.press({'a', scan::A});
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
}

TEST(WindowKeyboardTest, ClosedWindowEndsEveryLaterCheck) {
  WindowKeyboard keyboard;
  keyboard.press({'a', scan::A});
  keyboard.close();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Shutdown);
  EXPECT_EQ(keyboard.checkKey(true), KeyState::Shutdown);
}

TEST(WindowKeyboardTest, BellsAndNewPicturesWakeTheWindowThread) {
  resetVideoState();
  int wakes = 0;
  WindowKeyboard keyboard([&wakes] { ++wakes; });
  keyboard.ring();
  keyboard.ring();
  EXPECT_EQ(keyboard.takeBells(), 2);
  EXPECT_EQ(keyboard.takeBells(), 0);
  EXPECT_EQ(wakes, 2);
  keyboard.checkKey(true);
  EXPECT_EQ(wakes, 2) << "nothing drawn";
  { VideoAccess video; }
  keyboard.checkKey(false);
  keyboard.checkKey(true);
  EXPECT_EQ(wakes, 3) << "one wake for what was drawn before a check";
}

// Quiet key checks on a program thread, as a program that waits for a key makes them, until
// one finds something other than Empty.
class QuietProgram {
 public:
  explicit QuietProgram(WindowKeyboard& keyboard)
      : keyboard_(keyboard), thread_([this] {
          KeyState state = KeyState::Empty;
          while (state == KeyState::Empty) {
            state = keyboard_.checkKey(true);
            ++checks_;
          }
          found_ = state;
        }) {}
  ~QuietProgram() {
    if (thread_.joinable())
      thread_.join();
  }

  // True once the program waits in a check after at least this many ended, false if it does
  // not within 10 s.
  bool waitsAfter(long checks) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(keyboard_.programWaits() && checks_ >= checks)) {
      if (std::chrono::steady_clock::now() > giveUp)
        return false;
      std::this_thread::yield();
    }
    return true;
  }
  long checks() const { return checks_; }
  KeyState found() {
    thread_.join();
    return found_;
  }

 private:
  WindowKeyboard& keyboard_;
  std::atomic<long> checks_{0};
  KeyState found_ = KeyState::Empty;
  std::thread thread_;
};

TEST(WindowKeyboardTest, AQuietProgramWaitsInItsCheckUntilAKeyOrTheClose) {
  const struct {
    const char* what;
    std::function<void(WindowKeyboard&)> arrive;
    KeyState found;
  } cases[] = {
      {"a key",
       [](WindowKeyboard& keyboard) {
         keyboard.press({'a', scan::A});
       },
       KeyState::Waiting},
      {"the close", [](WindowKeyboard& keyboard) { keyboard.close(); }, KeyState::Shutdown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowKeyboard keyboard;
    QuietProgram program(keyboard);
    ASSERT_TRUE(program.waitsAfter(0));
    const long checks = program.checks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(program.checks(), checks) << "a waiting program checks no more";
    c.arrive(keyboard);
    EXPECT_EQ(program.found(), c.found);
  }
}

TEST(WindowKeyboardTest, AfterTheKeyThatEndedAWaitTheNextChecksFindNothingAtOnce) {
  // A program that stores what it has when a check finds no key (the pen) sees the same
  // checks whether it waited for the key or not.
  WindowKeyboard keyboard;
  {
    QuietProgram program(keyboard);
    ASSERT_TRUE(program.waitsAfter(0));
    keyboard.press({'6', scan::Right});
    ASSERT_EQ(program.found(), KeyState::Waiting);
  }
  keyboard.takeKey();
  // Closes the keyboard if a check below waits, so that it fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread guard([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    keyboard.close();
  });
  for (int check = 0; check < 50; ++check)
    EXPECT_EQ(keyboard.checkKey(true), KeyState::Empty) << check;
  done = true;
  guard.join();
}

TEST(WindowKeyboardTest, AWakeEndsTheWaitWithOneEmptyCheck) {
  WindowKeyboard keyboard;
  QuietProgram program(keyboard);
  ASSERT_TRUE(program.waitsAfter(0));
  const long checks = program.checks();
  keyboard.wake();
  EXPECT_TRUE(program.waitsAfter(checks + 1));
  EXPECT_EQ(program.checks(), checks + 1);
  keyboard.close();
  EXPECT_EQ(program.found(), KeyState::Shutdown);
}

}  // namespace
}  // namespace keldrav
