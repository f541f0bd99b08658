// SPDX-License-Identifier: GPL-2.0-or-later
// The port player: the bytes of each pass, the key poll between passes, the conversion of a
// sample to its byte and the notice.
#include "playback/port_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/screen.h"
#include "fake_machine.h"
#include "program_ending.h"

namespace keldrav {
namespace {

// Checks how a sample becomes a byte, which bytes playSignal sends, when it stops and what it does
// to the screen. The expected bytes of one pass are worked out here with std::lrint and not with
// portByte, so an error there cannot hide itself. A FakeMachine, created first in each test,
// supplies the queued keys and records the bytes and ports. Esc has to be queued before
// playSignal, because that key ends the playing.
std::vector<std::uint8_t> pass(const SampleBuffer& buffer) {
  std::vector<std::uint8_t> bytes;
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    bytes.push_back(static_cast<std::uint8_t>(std::lrint(buffer[index]) & 0xFF));
  }
  return bytes;
}

TEST(PortByteTest, RoundsHalvesToEvenAndTakesTheLowEightBits) {
  FakeMachine fake;
  struct Case {
    float sample;
    int byte;
  };
  // 255.5 rounds to the even 256, whose low eight bits are 0; -1.5 rounds to -2, which is 254.
  const Case cases[] = {{100, 100},       {100.5f, 100}, {101.5f, 102}, {-0.5f, 0},
                        {-1, 255},        {-1.5f, 254},  {255.5f, 0},   {300, 44},
                        {32767.49f, 255}, {-32768.5f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(portByte(c.sample), c.byte) << c.sample;
}

TEST(PlaySignalTest, PlaysWholePassesToPort888AndReadsOneKeyAfterEach) {
  FakeMachine fake;
  setGraphicsMode();
  SampleBuffer buffer;
  for (int index = 0; index < SampleBuffer::kSize; ++index)
    buffer[index] = static_cast<float>(index);
  // The literal is split because c is a hex digit and would otherwise become part of the \x
  // escape.
  fake.pressText(
      "ab\x1B"
      "c");
  playSignal(buffer);
  std::vector<std::uint8_t> expected;
  // One pass each for a, b and Esc: a key is read only after a whole pass, so Esc still comes
  // after its full third pass.
  for (int passes = 0; passes < 3; ++passes) {
    const std::vector<std::uint8_t> one = pass(buffer);
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(fake.portBytes, expected);
  for (std::uint16_t port : fake.ports)
    ASSERT_EQ(port, 888);
  ASSERT_EQ(fake.keys.size(), 1u);  // the key after Esc waits for the menu
  EXPECT_EQ(fake.keys.front().character, 'c');
}

TEST(PlaySignalTest, ASampleOutOfRangeEndsThePassWithAnOverflow) {
  // 32767.5 rounds to 32768, one more than a signed 16-bit integer holds, and -32769 is one too
  // low.
  for (float bad : {32767.5f, -32769.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    FakeMachine fake;
    fake.consoleStdout = false;
    setGraphicsMode();
    SampleBuffer buffer;
    buffer[100] = bad;
    // Lets playSignal end after one pass if no error is raised, so the test fails instead of
    // hanging.
    fake.pressText("\x1B");
    EXPECT_EQ(errorRaisedBy([&] { playSignal(buffer); }),
              (RunTimeError{ErrorNumber::Overflow, Step::PortByte}))
        << bad;
    EXPECT_EQ(fake.portBytes.size(), 79u) << "the bytes of samples 21 to 99 stay written";
  }
}

TEST(PlaySignalTest, TheNoticeScrollsThePictureUpByOneRow) {
  FakeMachine fake;
  setGraphicsMode();
  {
    // The block ends this access to the video state before playSignal draws.
    VideoAccess video;
    video->pixel(100, 100) = 2;
    video->pixel(100, 195) = 1;  // row 25 never moves
  }
  fake.pressText("\x1B");
  SampleBuffer buffer;
  playSignal(buffer);
  const VideoState state = copyVideoState();
  EXPECT_EQ(state.background, 11);
  EXPECT_TRUE(state.bright);
  EXPECT_EQ(state.palette, 0);
  EXPECT_EQ(state.pixel(100, 92), 2);
  EXPECT_EQ(state.pixel(100, 100), 0);
  EXPECT_EQ(state.pixel(100, 195), 1);
  EXPECT_EQ(state.cursorRow, 24);
  EXPECT_EQ(state.cursorColumn, 1);
}

}  // namespace
}  // namespace keldrav
