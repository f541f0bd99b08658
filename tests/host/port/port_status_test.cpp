// SPDX-License-Identifier: GPL-2.0-or-later
// The port's stream in words: where the bytes go, the pass frequency of a pace set or measured,
// and that only while the program plays.
#include "host/port/port_status.h"

#include <gtest/gtest.h>

namespace keldrav {
namespace {

using namespace std::chrono_literals;

TEST(PortStatus, PassFrequencyIsTheRateOverThePlayedSamples) {
  const struct {
    double rate;
    const char* text;
  } cases[] = {
      {44100, "147.5 Hz"}, {8000, "26.8 Hz"},   {1000, "3.34 Hz"},
      {1, "0.00334 Hz"},   {1e7, "33444.8 Hz"}, {29900, "100.0 Hz"},
  };
  for (const auto& [rate, text] : cases)
    EXPECT_EQ(passFrequencyText(rate), text) << rate;
  EXPECT_EQ(destinationsText({}), "nowhere");
  EXPECT_EQ(destinationsText({{"parallel port", "record", "sound card"}, 44100}),
            "parallel port, record, sound card");
}

TEST(PortStatus, TheFrequencyShowsWhilePlayingSetOrMeasuredEachSecond) {
  PortActivity activity;
  const PortStatus::Clock::time_point start{};
  PortStatus paced({{"sound card"}, 44100}, activity);
  PortStatus unpaced({{"parallel port"}, std::nullopt}, activity);
  EXPECT_EQ(paced.text(start), "sound card");
  EXPECT_EQ(unpaced.text(start), "parallel port");

  activity.wrote(299);
  EXPECT_EQ(paced.text(start), "sound card, 147.5 Hz");
  EXPECT_EQ(unpaced.text(start), "parallel port");  // nothing measured yet
  activity.wrote(299 * 999);
  EXPECT_EQ(unpaced.text(start + 500ms), "parallel port");
  EXPECT_EQ(unpaced.text(start + 1s), "parallel port, 999.0 Hz");  // the bytes since it began
  activity.wrote(299 * 2000);
  EXPECT_EQ(unpaced.text(start + 1500ms), "parallel port, 999.0 Hz");  // until the next second
  EXPECT_EQ(unpaced.text(start + 2s), "parallel port, 2000.0 Hz");

  // The program stops playing: the frequency goes; a new play measures afresh.
  activity.stopped();
  EXPECT_EQ(paced.text(start + 3s), "sound card");
  EXPECT_EQ(unpaced.text(start + 3s), "parallel port");
  activity.wrote(299 * 10);
  EXPECT_EQ(unpaced.text(start + 10s), "parallel port");
  activity.wrote(299 * 10);
  EXPECT_EQ(unpaced.text(start + 12s), "parallel port, 5 Hz");
}

}  // namespace
}  // namespace keldrav
