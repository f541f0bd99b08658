// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing and playing end to end: the samples the pen stores come out of the port record as
// the player's bytes, pass after pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

// 299 bytes of one pass, samples 21 to 319.
std::string pass(const std::string& first, char rest) {
  // The subtraction is unsigned, so the samples given must not number more than 299.
  return first + std::string(299 - first.size(), rest);
}

TEST(PlayTest, TheDrawnSamplesArePlayedPassAfterPassUntilEsc) {
  // Right, pause (stores 21 = 100), down, pause (21 = 101), right twice with a pause after each,
  // then Esc typed ahead of two other keys: three passes, then the menu's answer.
  const RunResult run = runKeldrav(
      {.script =
           "Esc wait 1 Kp6 wait 1 Kp2 wait 1 Kp6 wait 1 Kp9 wait 1 Esc \"ab\" Esc \"s\" Enter",
       .record = "port.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string played = run.record;
  // Sample 21 was stored as 100, then overwritten with 101 after the step down; 22 keeps 101, and
  // Kp9 brings 23 back up to 100. The other 296 were never reached and play as 0.
  const std::string one = pass(std::string("\x65\x65\x64", 3), '\0');
  EXPECT_EQ(played, one + one + one);
}

TEST(PlayTest, ThePlayingNoticeAfterTheScrollOfItsFooter) {
  const RunResult run = runKeldrav(
      {.script = "Esc wait 1 Esc wait 2 snap playing Esc \"s\" Enter", .record = "port.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Snapshot playing = run.snapshot("playing");
  EXPECT_EQ(playing.background, 11);
  EXPECT_EQ(playing.bright, 1);
  EXPECT_EQ(playing.palette, 0);
  // The literal is split because a hex escape takes in every hex digit that follows it, here the a
  // of "al". A4 is ñ in code page 437.
  EXPECT_EQ(playing.graphicsRow(1).substr(0, 29),
            "    reproduciendo la se\xA4"
            "al...");
  EXPECT_EQ(playing.graphicsRow(23).substr(0, 34), "    presionar <esc> para terminar.");
  EXPECT_EQ(playing.graphicsRow(24), std::string(40, ' '));
  // A text row is 8 pixels high, so the scroll by one row takes y 100 to 92 and y 19 to 11.
  EXPECT_EQ(playing.pixel(20, 92), 2) << "the pen's first pixels moved up by 8";
  EXPECT_EQ(playing.pixel(319, 11), 3) << "the box's top edge moved up by 8";
  EXPECT_EQ(playing.cursorRow, 24);
  EXPECT_EQ(run.record.size() % 299, 0u);
}

TEST(PlayTest, NumLockOffKeepsThePenStill) {
  const RunResult run =
      runKeldrav({.script = "Esc wait 1 NumLock Kp6 Kp6 Kp2 Kp5 wait 1 Esc Esc \"s\" Enter",
                  .record = "port.raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Exactly one pass, all zeros: a pen that moved would have stored values near 100.
  EXPECT_EQ(run.record, std::string(299, '\0'));
}

// The first pause stores 100 in sample 21. The 32668 steps down then take the pen from 100 to
// 32768, one past the largest signed 16-bit value, so the play fails at sample 22.
TEST(PlayTest, ASampleBeyondTheSixteenBitRangeEndsThePlayWithOverflow) {
  const RunResult run = runKeldrav(
      {.script = "Esc wait 1 Kp6 wait 1 Kp6 " + repeated("Kp2 ", 32668) + "wait 1 Esc Esc",
       .record = "port.raw"});
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.out, "\r\nOverflow in module KELDRAV  at address 0F6B:03C8\r\n");
  EXPECT_EQ(run.record, "\x64") << "the byte of sample 21 went out first";
}

TEST(PlayTest, AWavRecordHoldsThePortBytesAsEightBitMonoAtTheRate) {
  const RunResult run = runKeldrav({.script = "Esc wait 1 Kp6 wait 1 Esc Esc \"s\" Enter",
                                    .arguments = {"--rate=8000"},
                                    .record = "port.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& wav = run.record;
  ASSERT_EQ(wav.size(), 44u + 299u + 1u);  // the odd data size is padded
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The data follows the 44-byte header. 8-bit WAV samples are unsigned, so the port's 100 stands
  // there unchanged.
  EXPECT_EQ(wav.substr(44, 299), pass("\x64", '\0'));
  // Where sox is installed, its own reading of the header must agree; elsewhere this part is
  // passed over.
  if (std::system("command -v sox >/dev/null 2>&1") == 0) {
    const std::string info = run.dir + "/info.txt";
    ASSERT_EQ(std::system(("soxi " + run.dir + "/port.wav >" + info + " 2>&1").c_str()), 0);
    const std::string text = readFile(info);
    EXPECT_NE(text.find("Channels       : 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample Rate    : 8000"), std::string::npos) << text;
    EXPECT_NE(text.find("Precision      : 8-bit"), std::string::npos) << text;
    EXPECT_NE(text.find("Unsigned"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace keldrav::e2e
