// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title: the port's status, and a hint in its place for a few seconds from the
// moment the window first shows it; a newer hint takes the place of an older one.
#include "host/machine/window_title.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keldrav {
namespace {

constexpr const char* kProgram = "Generador de señales";

std::string titled(const std::string& after) {
  return after.empty() ? kProgram : std::string(kProgram) + " - " + after;
}

TEST(WindowTitleTest, AHintShowsForAWhileInThePlaceOfThePortsStatus) {
  constexpr std::uint64_t kShows = WindowTitle::kHintShows;
  const std::string numLock(WindowTitle::kNumLockOff);
  struct Step {
    const char* what;
    std::function<void(WindowTitle&)> give;  // before the title is read at `at`
    std::uint64_t at;
    std::string shown;
    std::optional<std::uint64_t> untilChange;
  };
  const std::vector<Step> steps = {
      {"no hint", nullptr, 1000, titled("sound card"), std::nullopt},
      {"a save", [](WindowTitle& t) { t.saved("PRUEBA"); }, 2000, titled("saved PRUEBA"), kShows},
      {"still", nullptr, 2000 + kShows - 1, titled("saved PRUEBA"), 1},
      {"over", nullptr, 2000 + kShows, titled("sound card"), std::nullopt},
      {"the keypad with Num Lock off", [](WindowTitle& t) { t.keypad(false); }, 10000,
       titled(numLock), kShows},
      {"a later one takes its place",
       [](WindowTitle& t) { t.screenSaved("/home/ana/Imágenes/keldrav-1.png"); }, 10500,
       titled("saved the screen as /home/ana/Imágenes/keldrav-1.png"), kShows},
      {"Num Lock on leaves other hints", [](WindowTitle& t) { t.keypad(true); }, 10600,
       titled("saved the screen as /home/ana/Imágenes/keldrav-1.png"), kShows - 100},
      {"Num Lock off again", [](WindowTitle& t) { t.keypad(false); }, 20000, titled(numLock),
       kShows},
      {"Num Lock on ends its hint", [](WindowTitle& t) { t.keypad(true); }, 20001,
       titled("sound card"), std::nullopt},
      {"a failed picture",
       [](WindowTitle& t) { t.screenNotSaved("./keldrav-1.png", "No space left on device"); },
       30000, titled("cannot save the screen as ./keldrav-1.png: No space left on device"), kShows},
  };
  WindowTitle title;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.give)
      step.give(title);
    EXPECT_EQ(title.text("sound card", step.at), step.shown);
    EXPECT_EQ(title.untilChange(step.at), step.untilChange);
  }
  EXPECT_EQ(WindowTitle().text("", 0), titled(""));
}

TEST(WindowTitleTest, AHintWakesTheWindowFromTheThreadThatGivesIt) {
  WindowTitle title;
  int wakes = 0;
  title.wakeWindowWith([&wakes] { ++wakes; });
  title.saved("SINE");
  title.keypad(true);  // no hint to show
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(title.untilChange(0), 0u);  // given, not yet shown
  title.wakeWindowWith(nullptr);
  title.saved("SINE");
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace keldrav
