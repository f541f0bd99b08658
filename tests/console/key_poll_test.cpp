// Tests of the key reader's discard rules and of the key poll, on the keyboard and on a
// redirected standard input.
#include "console/key_poll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_machine.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

using namespace std::string_literals;

struct PollCase {
  const char* name;
  KeyPress press;
  std::string text;  // what pollKey gives for it
};

class PollKeyTest : public ::testing::TestWithParam<PollCase> {
 protected:
  FakeMachine machine;
};

TEST_P(PollKeyTest, GivesTheKeyTextOrNothing) {
  const PollCase& c = GetParam();
  machine.keysEnd = KeyState::Empty;
  machine.keys.push_back(c.press);
  EXPECT_EQ(pollKey(), c.text);
  EXPECT_TRUE(machine.keys.empty());  // a discarded key is taken all the same
  EXPECT_EQ(pollKey(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PollKeyTest,
    ::testing::Values(PollCase{"KeypadDigitWithNumLock", {'6', 0x4D}, "6"},
                      PollCase{"KeypadRightWithoutNumLock", {0, 0x4D}, "\0\x4D"s},
                      PollCase{"KeypadFiveWithoutNumLockIsDiscarded", {0, 0x4C}, ""},
                      PollCase{"F1", {0, 0x3B}, "\0\x3B"s}, PollCase{"AltA", {0, 0x1E}, "\0\x1E"s},
                      PollCase{"Esc", {27, 0x01}, "\x1B"}, PollCase{"CtrlC", {3, 0x2E}, "\x03"},
                      PollCase{"CtrlTwo", {0, 0x03}, "\0\x03"s},
                      PollCase{"AltF12", {0, 0x8C}, "\0\x8C"s},
                      PollCase{"UnknownCtrlCombinationIsDiscarded", {0, 0x8D}, ""},
                      PollCase{"AltEscIsDiscarded", {0, 0x01}, ""},
                      PollCase{"EnhancedRightCountsAsExtended", {0xE0, 0x4D}, "\0\x4D"s},
                      PollCase{"EnhancedHomeWithF0", {0xF0, 0x47}, "\0\x47"s},
                      PollCase{"EnhancedUnknownIsDiscarded", {0xE0, 0x1C}, ""},
                      PollCase{"AlphaTypedOnTheKeypadStaysACharacter", {0xE0, 0}, "\xE0"},
                      PollCase{"Character253IsDiscarded", {253, 0}, ""},
                      PollCase{"NTilde", {164, 0x27}, "\xA4"}),
    CaseName{});

class KeyPollTest : public ::testing::Test {
 protected:
  FakeMachine machine;
};

TEST_F(KeyPollTest, NothingWaitingGivesEmptyTextEveryTime) {
  machine.keysEnd = KeyState::Empty;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(pollKey(), "");
}

TEST_F(KeyPollTest, CtrlBreakIsSkippedAndThePollGoesOn) {
  machine.keysEnd = KeyState::Empty;
  machine.pressExtended(0);  // Ctrl-Break: both codes 0
  machine.pressCharacter('a');
  EXPECT_EQ(pollKey(), "a");
  machine.pressExtended(0);
  EXPECT_EQ(pollKey(), "");
}

TEST_F(KeyPollTest, ReadKeyTellsTheKinds) {
  machine.keysEnd = KeyState::Empty;
  machine.pressExtended(0);
  machine.pressCharacter(0xE0, 0x53);
  machine.pressCharacter(253);
  machine.pressCharacter('x');
  EXPECT_EQ(readKey().kind, Key::Kind::Break);
  const Key del = readKey();
  EXPECT_EQ(del.kind, Key::Kind::Extended);
  EXPECT_EQ(del.code, 0x53);
  EXPECT_EQ(readKey().kind, Key::Kind::None);
  const Key x = readKey();
  EXPECT_EQ(x.kind, Key::Kind::Character);
  EXPECT_EQ(x.code, 'x');
  EXPECT_EQ(readKey().kind, Key::Kind::None);
}

TEST_F(KeyPollTest, EndOfKeysOrClosedWindowEndsLikeTheExitAnswer) {
  for (KeyState end : {KeyState::EndOfInput, KeyState::Shutdown}) {
    machine.keysEnd = end;
    EXPECT_EQ(endingOf([] { pollKey(); }).end, (ProgramEnd{0, false}));
  }
}

TEST_F(KeyPollTest, RedirectedInputGivesOneByteAPollThenEnds) {
  machine.stdinBytes = "a\0\xFD"s;
  machine.pressCharacter('k');  // the keyboard is not read
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "\0"s);
  EXPECT_EQ(pollKey(), "\xFD");
  EXPECT_EQ(endingOf([] { pollKey(); }).end, (ProgramEnd{0, false}));
  EXPECT_EQ(machine.keys.size(), 1u);
}

TEST_F(KeyPollTest, PollTouchesNoScreen) {
  machine.keysEnd = KeyState::Empty;
  machine.pressText("ab");
  const std::uint64_t before = videoChanges();
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "b");
  EXPECT_EQ(videoChanges(), before);
}

}  // namespace
}  // namespace keldrav
