// SPDX-License-Identifier: GPL-2.0-or-later
// The keypad pen: which keys move it, which samples it stores, and its limits.
#include "editor/pen.h"

#include <gtest/gtest.h>

#include <map>

#include "console/screen.h"
#include "editor/plot_frame.h"
#include "fake_machine.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

// A sample missing from the map must still be 0 after the run, so an empty map says that the keys
// store nothing.
struct PenCase {
  const char* keys;              // typed before the closing Esc
  std::map<int, float> changed;  // every sample the drawing changes
};

class PenStoreTest : public testing::TestWithParam<PenCase> {};

TEST_P(PenStoreTest, StoresTheRowUnderThePenOnPassesWithoutAMove) {
  // The fake machine comes first because its constructor resets the video state to a text screen,
  // which would undo the graphics mode.
  FakeMachine fake;
  setGraphicsMode();
  fake.pressText(GetParam().keys);
  fake.pressText("\x1B");
  SampleBuffer buffer;
  runPen(buffer);
  // The whole buffer is compared, so a store at a wrong index fails too.
  for (int index = 0; index < SampleBuffer::kSize; ++index) {
    const auto expected = GetParam().changed.find(index);
    EXPECT_EQ(buffer[index], expected == GetParam().changed.end() ? 0.0f : expected->second)
        << "keys " << GetParam().keys << ", sample " << index;
  }
}

// The pen starts at sample 20, row 100, and x is a key that does not move it. In "68x8x" the pen
// goes to 21, then row 99, which x stores, then row 98, which replaces it. The keys 7, 1, 5 and 0
// leave the pen in place. The last case goes so far left that its final x has no sample to store
// into.
INSTANTIATE_TEST_SUITE_P(
    Keys, PenStoreTest,
    testing::Values(PenCase{"", {}}, PenCase{"x", {{20, 100}}}, PenCase{"6x", {{21, 100}}},
                    PenCase{"62x", {{21, 101}}}, PenCase{"68x8x", {{21, 98}}},
                    PenCase{"93x", {{22, 100}}}, PenCase{"9x3x", {{21, 99}, {22, 100}}},
                    PenCase{"66x4x", {{21, 100}, {22, 100}}}, PenCase{"6x7x1x5x0x", {{21, 100}}},
                    PenCase{"x4444444444444444444444x", {{20, 100}}}),
    [](const testing::TestParamInfo<PenCase>& row) { return nameOfText(row.param.keys); });

// Samples 20 and 22 at row 100 lie on grid lines of value 3, so reading 2 there shows the trace
// replacing the grid. The 150 presses of 2 lead from row 100 to 250, past row 199, the last on the
// screen.
TEST(PenTest, DrawsTheTraceInPixelValueTwoAndClipsOffTheScreen) {
  FakeMachine fake;
  drawPlotFrame();
  fake.pressText("x9x3x");
  fake.pressText(std::string(150, '2') + "x\x1B");
  SampleBuffer buffer;
  runPen(buffer);
  const VideoState state = copyVideoState();
  EXPECT_EQ(state.pixel(20, 100), 2);
  EXPECT_EQ(state.pixel(21, 99), 2);  // the peak of 9 then 3
  EXPECT_EQ(state.pixel(22, 100), 2);
  EXPECT_EQ(state.pixel(22, 199), 2);
  EXPECT_EQ(buffer[22], 250);  // below the screen: still stored, row unchanged
}

// From 20, 32748 steps right give 32768, one more than a signed 16-bit integer holds. No Esc is
// queued, as the error ends the run.
TEST(PenTest, AnIndexBeyondTheSixteenBitRangeIsAnOverflow) {
  FakeMachine fake;
  fake.consoleStdout = false;
  setGraphicsMode();
  fake.pressText(std::string(32748, '6') + "x");
  SampleBuffer buffer;
  EXPECT_EQ(errorRaisedBy([&] { runPen(buffer); }),
            (RunTimeError{ErrorNumber::Overflow, Step::PenIndex}));
}

// Row 100 plus 32668 is 32768, the value that overflows as an index but is kept as a sample.
TEST(PenTest, ARowFarBelowTheScreenIsStoredAsItIs) {
  FakeMachine fake;
  setGraphicsMode();
  fake.pressText("6" + std::string(32668, '2') + "x\x1B");
  SampleBuffer buffer;
  runPen(buffer);
  EXPECT_EQ(buffer[21], 32768);
}

}  // namespace
}  // namespace keldrav
