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

}  // namespace
}  // namespace keldrav
