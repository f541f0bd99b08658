// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the operating system's character output: the standard output always, the screen
// as the teletype writes it only when the standard output is the console.
#include "pc/system_output.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "fake_machine.h"

namespace keldrav {
namespace {

// Writes system text to a simulated machine and compares the video state and the captured standard
// output afterwards. The fixture's machine is new for each test and starts as a console; one test
// turns that off to show that the text then reaches only the standard output. Checks read a copy
// of the video state, so it has to be taken after the last write.
class SystemOutputTest : public ::testing::Test {
 protected:
  FakeMachine machine;
  static VideoState state() { return copyVideoState(); }
};

TEST_F(SystemOutputTest, LineFeedOnRow25ScrollsTheWholeScreen) {
  for (int row = 1; row <= 25; ++row) {
    moveCursor(row, 1);
    // Row 1 gets 'B' and row 25 'Z'; after one scroll row 1 must hold 'C', which is 'A' + 2.
    printText(std::string(1, static_cast<char>('A' + row)), false);
  }
  moveCursor(25, 3);
  writeSystemText("\r\nHit");
  const VideoState s = state();
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(s.cell(row, 1).character, 'A' + row + 1) << row;
  EXPECT_EQ(textRow(s, 25).substr(0, 4), "Hit ");
  EXPECT_EQ(s.cursorRow, 25);
  EXPECT_EQ(s.cursorColumn, 4);
  EXPECT_EQ(machine.stdoutText, "\r\nHit");
}

// A graphics row has 40 columns, so from column 39 two characters fit and five wrap, leaving the
// cursor in column 6.
TEST_F(SystemOutputTest, GraphicsTextWrapsAtTheEdgeInPixelValue3) {
  setGraphicsMode();
  moveCursor(3, 39);
  writeSystemText("*Break*");
  const VideoState s = state();
  EXPECT_EQ(graphicsRow(s, 3).substr(38), "*B");
  EXPECT_EQ(graphicsRow(s, 4).substr(0, 6), "reak* ");
  EXPECT_EQ(s.cursorRow, 4);
  EXPECT_EQ(s.cursorColumn, 6);
}

TEST_F(SystemOutputTest, TextCellsKeepTheirColours) {
  setColors(15, 4);
  clearScreen();
  setColors(2, 0);
  writeSystemText("ok");
  EXPECT_EQ(state().cell(1, 1).character, 'o');
  // Background 4 and foreground 15 from the cleared cell; the later colours 2 and 0 would give
  // 0x02.
  EXPECT_EQ(state().cell(1, 1).attribute, 0x4F);
}

TEST_F(SystemOutputTest, RedirectedStandardOutputLeavesTheScreenAlone) {
  machine.consoleStdout = false;
  writeSystemText("\r\nOverflow\r\n");
  EXPECT_EQ(machine.stdoutText, "\r\nOverflow\r\n");
  const VideoState s = state();
  EXPECT_EQ(textRow(s, 1), std::string(80, ' '));
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorColumn, 1);
}

}  // namespace
}  // namespace keldrav
