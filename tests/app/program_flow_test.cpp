// SPDX-License-Identifier: GPL-2.0-or-later
// The menu's answers and the title's wait, on a fake machine.
#include "app/program_flow.h"

#include <gtest/gtest.h>

#include "base/program_end.h"
#include "fake_machine.h"

namespace keldrav {
namespace {

// Checks how a menu answer becomes a choice, which key ends the title's wait, and how the whole
// program ends when the keys run out. The last two queue keys on a fake machine and then look at
// what was left behind.
TEST(MenuChoiceTest, WholeAnswersInTheMenusOrder) {
  struct Case {
    const char* answer;
    std::optional<MenuChoice> choice;
  };
  const Case cases[] = {
      {"D", MenuChoice::Draw}, {"d", MenuChoice::Draw}, {"g", MenuChoice::Save},
      {"G", MenuChoice::Save}, {"S", MenuChoice::Exit}, {"s", MenuChoice::Exit},
      {"c", MenuChoice::Load}, {"C", MenuChoice::Load}, {"", std::nullopt},
      {"x", std::nullopt},     {"dd", std::nullopt},    {"Dibujar", std::nullopt},
      {" d", std::nullopt},
  };
  // The whole answer must match: "dd" and "Dibujar" begin with a valid letter and " d" contains
  // one, yet all three give no choice.
  for (const Case& c : cases)
    EXPECT_EQ(menuChoiceOf(c.answer), c.choice) << c.answer;
}

TEST(TitleWaitTest, EndsOnTheFirstKeyWithATextAndLeavesTheRest) {
  FakeMachine fake;
  fake.pressCharacter(0, 0);     // Ctrl-Break: no key text
  fake.pressCharacter(0, 0x4C);  // keypad 5 with Num Lock off: discarded
  fake.pressCharacter(3, 0x2E);  // Ctrl-C ends the wait
  fake.pressText("6");
  std::string titleKey;
  runTitle(titleKey);
  EXPECT_EQ(titleKey, "\x03");
  ASSERT_EQ(fake.keys.size(), 1u);
  EXPECT_EQ(fake.keys.front().character, '6');
}

TEST(ProgramMainTest, ThePenEndsAtTheEndOfTheKeysAsOnTheExitAnswer) {
  FakeMachine fake;
  // The script holds no exit answer, so the keys run out while the program is running; it must
  // still return 0 and restore text mode.
  fake.pressText("x66");
  EXPECT_EQ(programMain(), 0);
  const VideoState state = copyVideoState();
  EXPECT_EQ(state.mode, ScreenMode::Text);
  EXPECT_EQ(state.cell(10, 25).character, ' ');
}

}  // namespace
}  // namespace keldrav
