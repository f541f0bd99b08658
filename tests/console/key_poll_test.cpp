// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the key reader's discard rules and of the key poll, on the keyboard and on a
// redirected standard input.
#include "console/key_poll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_machine.h"
#include "pc/pc_keys.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

using namespace std::string_literals;

// Queues key presses on a fake machine and checks what pollKey and readKey make of them. The table
// pairs one press with its expected text, where an empty text means that the key is discarded; the
// later tests cover sequences, break, the end of the keys and redirected input. keysEnd is what
// the machine answers once its queue is empty, so the tests that poll past the last key set it to
// Empty first.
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
  // Shows that a two-character text came whole from the first poll, with nothing held back for the
  // next.
  EXPECT_EQ(pollKey(), "");
}

// The key texts: one character, or code 0 and the scan code.
std::string text(std::uint8_t code) {
  // Built by count, so that a code of 0 would still give a text of one character.
  return std::string(1, static_cast<char>(code));
}
std::string extendedText(std::uint8_t scanCode) {
  // The list keeps the leading zero as a character; taken as a C string, the text would end before
  // it.
  return std::string{'\0', static_cast<char>(scanCode)};
}

using charCode::Enhanced;
using charCode::None;

// The character code alone does not decide: Enhanced with scan::Right is an extended key, with
// scan::Enter it is discarded, and with scan::None it is a typed character.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollKeyTest,
    ::testing::Values(
        PollCase{"KeypadDigitWithNumLock", {'6', scan::Right}, "6"},
        PollCase{"KeypadRightWithoutNumLock", {None, scan::Right}, extendedText(scan::Right)},
        PollCase{"KeypadFiveWithoutNumLockIsDiscarded", {None, scan::Keypad5}, ""},
        PollCase{"F1", {None, scan::F1}, extendedText(scan::F1)},
        PollCase{"AltA", {None, scan::A}, extendedText(scan::A)},
        PollCase{"Esc", {charCode::Esc, scan::Esc}, text(charCode::Esc)},
        PollCase{"CtrlC", {charCode::ctrl('C'), scan::C}, text(charCode::ctrl('C'))},
        PollCase{"CtrlTwo", {None, scan::Digit2}, extendedText(scan::Digit2)},
        PollCase{"AltF12", {None, scan::AltF12}, extendedText(scan::AltF12)},
        PollCase{"UnknownCtrlCombinationIsDiscarded", {None, scan::CtrlUp}, ""},
        PollCase{"AltEscIsDiscarded", {None, scan::Esc}, ""},
        PollCase{
            "EnhancedRightCountsAsExtended", {Enhanced, scan::Right}, extendedText(scan::Right)},
        PollCase{"EnhancedHomeWithF0",
                 {charCode::EnhancedAlternative, scan::Home},
                 extendedText(scan::Home)},
        PollCase{"EnhancedUnknownIsDiscarded", {Enhanced, scan::Enter}, ""},
        PollCase{"AlphaTypedOnTheKeypadStaysACharacter", {Enhanced, scan::None}, text(Enhanced)},
        PollCase{"Character253IsDiscarded", {253, scan::None}, ""},
        PollCase{"NTilde", {164, scan::Semicolon}, "\xA4"}),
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
  machine.pressExtended(scan::None);  // Ctrl-Break: both codes 0
  machine.pressCharacter('a');
  EXPECT_EQ(pollKey(), "a");
  // With only a break waiting, the poll skips it and comes back empty instead of waiting for
  // another key.
  machine.pressExtended(scan::None);
  EXPECT_EQ(pollKey(), "");
}

TEST_F(KeyPollTest, ReadKeyTellsTheKinds) {
  machine.keysEnd = KeyState::Empty;
  machine.pressExtended(scan::None);
  machine.pressCharacter(charCode::Enhanced, scan::Del);
  machine.pressCharacter(253);
  machine.pressCharacter('x');
  EXPECT_EQ(readKey().kind, Key::Kind::Break);
  const Key del = readKey();
  EXPECT_EQ(del.kind, Key::Kind::Extended);
  EXPECT_EQ(del.code, scan::Del);
  // This is the discarded 253. The last read below gives the same kind for an empty queue, so a
  // caller cannot tell the two apart by kind.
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
  // The s suffix keeps all three bytes; a plain literal would stop at the zero.
  machine.stdinBytes = "a\0\xFD"s;
  machine.pressCharacter('k');  // the keyboard is not read
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "\0"s);
  // The same code, 253, is discarded when it comes from the keyboard, as the table shows, but is
  // passed on as a redirected byte.
  EXPECT_EQ(pollKey(), "\xFD");
  EXPECT_EQ(endingOf([] { pollKey(); }).end, (ProgramEnd{0, false}));
  EXPECT_EQ(machine.keys.size(), 1u);
}

TEST_F(KeyPollTest, PollTouchesNoScreen) {
  machine.keysEnd = KeyState::Empty;
  machine.pressText("ab");
  // Compared as a count of changes, so a change that was later undone would show as well.
  const std::uint64_t before = videoChanges();
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "b");
  EXPECT_EQ(videoChanges(), before);
}

}  // namespace
}  // namespace keldrav
