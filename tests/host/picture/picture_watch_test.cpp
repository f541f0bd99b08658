// SPDX-License-Identifier: GPL-2.0-or-later
// The watch a screen keeps of what it shows: old after a change of the video memory, and
// after a blink's change of phase only while it shows blinking characters.
#include "host/picture/picture_watch.h"

#include <gtest/gtest.h>

#include "pc/video_memory.h"

namespace keldrav {
namespace {

class PictureWatchTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVideoState(); }
  void TearDown() override { resetVideoState(); }
};

TEST_F(PictureWatchTest, IsOldUntilShownAndAfterEveryChange) {
  PictureWatch watch;
  EXPECT_TRUE(watch.isOld(0));
  watch.refresh(0);
  EXPECT_FALSE(watch.isOld(0));
  EXPECT_FALSE(watch.isOld(kBlinkMilliseconds));  // nothing blinks
  EXPECT_EQ(watch.untilBlink(0), std::nullopt);
  VideoAccess()->cell(1, 1).character = 'A';
  EXPECT_TRUE(watch.isOld(0));
  watch.refresh(0);
  EXPECT_FALSE(watch.isOld(0));
  watch.forget();
  EXPECT_TRUE(watch.isOld(0));
}

TEST_F(PictureWatchTest, BlinkingCharactersMakeItOldAtEachPhase) {
  {
    VideoAccess video;
    video->cell(1, 1) = {'A', 0x87};  // blinking grey on black
  }
  PictureWatch watch;
  watch.refresh(10);
  EXPECT_FALSE(watch.isOld(kBlinkMilliseconds - 1));
  EXPECT_EQ(watch.untilBlink(10), kBlinkMilliseconds - 10);
  EXPECT_TRUE(watch.isOld(kBlinkMilliseconds));
  EXPECT_FALSE(watch.isOld(2 * kBlinkMilliseconds));  // the same phase again
  EXPECT_TRUE(blinkVisibleAt(0));
  EXPECT_FALSE(blinkVisibleAt(kBlinkMilliseconds));
}

// What changed since the picture shown before: every row at first and after forget(), then
// only the picture rows a change reaches (a full block fills the 16 of its text row), and none for
// a change that leaves the picture as it was.
TEST_F(PictureWatchTest, TellsTheRowsThatChanged) {
  struct Step {
    const char* name;
    void (*change)(PictureWatch&);
    int first, end;
  };
  const Step steps[] = {
      {"first picture", [](PictureWatch&) {}, 0, 400},
      {"nothing", [](PictureWatch&) {}, 0, 0},
      {"a full block on row 3", [](PictureWatch&) { VideoAccess()->cell(3, 10).character = 219; },
       32, 48},
      {"rows 2 and 25",
       [](PictureWatch&) {
         VideoAccess video;
         video->cell(2, 1).character = 219;
         video->cell(25, 80).character = 219;
       },
       16, 400},
      {"a blank's foreground", [](PictureWatch&) { VideoAccess()->cell(9, 9).attribute = 0x01; }, 0,
       0},
      {"forgotten", [](PictureWatch& watch) { watch.forget(); }, 0, 400},
  };
  PictureWatch watch;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(watch);
    watch.refresh(0);
    const PictureWatch::Rows rows = watch.changedRows();
    EXPECT_EQ(rows.end > rows.first ? rows.first : 0, step.first);
    EXPECT_EQ(rows.end > rows.first ? rows.end : 0, step.end);
  }
}

}  // namespace
}  // namespace keldrav
