// Key script tokens and the timing of waits, snapshots and the end of the script.
#include "host/script/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/script_keyboard.h"
#include "pc/pc_keys.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

std::vector<ScriptEvent> parsed(std::string_view script) {
  auto result = parseKeyScript(script);
  if (!result) {
    ADD_FAILURE() << result.error().line;
    return {};
  }
  return *result;
}

struct TokenCase {
  const char* token;
  std::uint8_t character;
  std::uint8_t scan;
};

using charCode::ctrl;
using charCode::None;

class KeyTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(KeyTokenTest, GivesThePressOfThePcKeyboard) {
  const std::vector<ScriptEvent> events = parsed(GetParam().token);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Press);
  EXPECT_EQ(events[0].press.character, GetParam().character) << GetParam().token;
  EXPECT_EQ(events[0].press.scan, GetParam().scan) << GetParam().token;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, KeyTokenTest,
    testing::Values(
        TokenCase{"Esc", charCode::Esc, scan::Esc},
        TokenCase{"Enter", charCode::Enter, scan::Enter},
        TokenCase{"Backspace", charCode::Backspace, scan::Backspace},
        TokenCase{"Tab", charCode::Tab, scan::Tab}, TokenCase{"Space", ' ', scan::Space},
        TokenCase{"Up", charCode::Enhanced, scan::Up},
        TokenCase{"Del", charCode::Enhanced, scan::Del}, TokenCase{"F1", None, scan::F1},
        TokenCase{"F10", None, scan::F10}, TokenCase{"F11", None, scan::F11},
        TokenCase{"F12", None, scan::F12}, TokenCase{"Shift-F1", None, scan::ShiftF1},
        TokenCase{"Ctrl-F10", None, scan::CtrlF10}, TokenCase{"Alt-F12", None, scan::AltF12},
        TokenCase{"Ctrl-A", ctrl('A'), scan::A}, TokenCase{"Ctrl-C", ctrl('C'), scan::C},
        TokenCase{"Ctrl-Z", ctrl('Z'), scan::Z},
        TokenCase{"Ctrl-Left", charCode::Enhanced, scan::CtrlLeft},
        TokenCase{"Ctrl-End", charCode::Enhanced, scan::CtrlEnd},
        TokenCase{"Ctrl-Break", None, scan::None}, TokenCase{"Alt-A", None, scan::A},
        TokenCase{"Alt-1", None, scan::AltDigit1}, TokenCase{"Alt-0", None, scan::AltDigit0},
        TokenCase{"Kp6", '6', scan::Right}, TokenCase{"Kp0", '0', scan::Ins},
        TokenCase{"key:e0:4d", charCode::Enhanced, scan::Right},
        TokenCase{"\"\xC3\xB1\"", 164, scan::None}),
    [](const testing::TestParamInfo<TokenCase>& row) { return nameOfText(row.param.token); });

TEST(KeyScriptTest, NumLockTogglesTheKeypad) {
  const std::vector<ScriptEvent> events = parsed("Kp6 NumLock Kp6 Kp5 NumLock Kp6");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].press.character, '6');
  EXPECT_EQ(events[1].press.character, charCode::None);
  EXPECT_EQ(events[1].press.scan, scan::Right);
  EXPECT_EQ(events[2].press.scan, scan::Keypad5);
  EXPECT_EQ(events[3].press.character, '6');
}

TEST(KeyScriptTest, TextCommentsEscapesWaitsAndSnaps) {
  const std::vector<ScriptEvent> events =
      parsed("# a comment \"not text\"\n\"a \\\"b\\\\\" wait 3 # trailing\nsnap menu");
  ASSERT_EQ(events.size(), 7u);
  const std::string typed = {
      static_cast<char>(events[0].press.character), static_cast<char>(events[1].press.character),
      static_cast<char>(events[2].press.character), static_cast<char>(events[3].press.character),
      static_cast<char>(events[4].press.character)};
  EXPECT_EQ(typed, "a \"b\\");
  EXPECT_EQ(events[5].kind, ScriptEvent::Kind::Wait);
  EXPECT_EQ(events[5].count, 3u);
  EXPECT_EQ(events[6].kind, ScriptEvent::Kind::Snap);
  EXPECT_EQ(events[6].name, "menu");
}

TEST(KeyScriptTest, ProblemsNameTheLine) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"Esc\nBogus", "line 2: unknown token 'Bogus'"},
      {"\"open", "line 1: unclosed quoted text"},
      {"wait x", "line 1: wait needs a whole number"},
      {"Esc snap", "line 1: snap needs an argument"},
      {"F13", "unknown token 'F13'"},
      {"\"\xE2\x82\xAC\"", "not in code page 437"},
      {"key:zz:00", "unknown token"},
  };
  for (const Case& c : cases) {
    auto result = parseKeyScript(c.script);
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.error().status, 2);
    EXPECT_NE(result.error().line.find(c.expected), std::string::npos) << result.error().line;
  }
}

TEST(ScriptKeyboardTest, KeysArriveTogetherUpToAWaitThenTheEndOfInput) {
  std::vector<std::string> snaps;
  ScriptKeyboard keyboard(
      parsed("\"ab\" snap one wait 2 \"c\" snap two"),
      [&snaps](const std::string& name) { snaps.push_back(name); }, [] {});
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(snaps, std::vector<std::string>{"one"});
  EXPECT_EQ(keyboard.takeKey().character, 'a');
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(keyboard.takeKey().character, 'b');
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  EXPECT_EQ(snaps.size(), 1u);
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(snaps, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(keyboard.takeKey().character, 'c');
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

TEST(ScriptKeyboardTest, DiscardEmptiesTheBufferAndBellsAreCounted) {
  int bellLines = 0;
  ScriptKeyboard keyboard(
      parsed("\"xyz\""), [](const std::string&) {}, [&bellLines] { ++bellLines; });
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
  keyboard.bell();
  keyboard.bell();
  EXPECT_EQ(keyboard.bells(), 2);
  EXPECT_EQ(bellLines, 2);
}

}  // namespace
}  // namespace keldrav
