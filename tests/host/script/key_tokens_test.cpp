// SPDX-License-Identifier: GPL-2.0-or-later
// The key script's words and quoted characters as the presses of the PC keyboard.
#include "host/script/key_script_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "host/script/key_script_parser.h"
#include "pc/pc_keys.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

// Parses one key script per table row and checks the press it becomes, or that the parser refuses
// it. A row holds a token with the character and scan code it must give, and a single
// parameterized test takes the rows one by one. The token is the whole script, so a quoted
// character goes down the same path as a named key.
struct TokenCase {
  const char* token;
  std::uint8_t character;
  std::uint8_t scan;
  // Rows for real tokens leave this out and get true; noToken() is what sets it to false.
  bool isToken = true;
};

// A word that looks like a token and is none, however near its name.
TokenCase noToken(const char* word) {
  // The two zeros only fill the fields: the test returns for such a row before it compares a
  // character or scan code.
  return {word, 0, 0, false};
}

using charCode::ctrl;
using charCode::None;

class KeyTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(KeyTokenTest, GivesThePressOfThePcKeyboard) {
  const auto events = parseKeyScript(GetParam().token);
  // A refusal must also be of the right kind: a bare parse failure is not enough, the message has
  // to call the word an unknown token.
  if (!GetParam().isToken) {
    ASSERT_FALSE(events);
    EXPECT_NE(events.error().line.find("unknown token"), std::string::npos);
    return;
  }
  ASSERT_TRUE(events) << events.error().line;
  // Stops the test unless there is exactly one event, which the indexing below relies on.
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ((*events)[0].kind, ScriptEvent::Kind::Press);
  EXPECT_EQ((*events)[0].press.character, GetParam().character) << GetParam().token;
  EXPECT_EQ((*events)[0].press.scan, GetParam().scan) << GetParam().token;
}

// "\xC3\xB1" is the UTF-8 form of ñ, which is 164 in code page 437. GoogleTest needs names that
// are unique within the suite, so a new row's token must give a name from nameOfText() that no
// other row has.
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
        TokenCase{"key:E0:4D", charCode::Enhanced, scan::Right},
        TokenCase{"\"\xC3\xB1\"", 164, scan::None}, TokenCase{"\"Q\"", 'Q', scan::Q},
        TokenCase{"\" \"", ' ', scan::Space}, TokenCase{"\"?\"", '?', scan::None}, noToken("esc"),
        noToken("Escape"), noToken("F0"), noToken("F13"), noToken("Ctrl-a"), noToken("Ctrl-1"),
        noToken("Alt-Up"), noToken("Kp10"), noToken("Kp"), noToken("key:e0:4"),
        noToken("key:e0:4dd"), noToken("key:-1:00"), noToken("numlock"), noToken("Wait"),
        noToken("Ctrl-Ctrl-A"), noToken("Shift-A")),
    [](const testing::TestParamInfo<TokenCase>& row) { return nameOfText(row.param.token); });

}  // namespace
}  // namespace keldrav
