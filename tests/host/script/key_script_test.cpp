// Key script tokens and the timing of waits, snapshots and the end of the script.
#include "host/script/key_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/script/script_keyboard.h"
#include "pc/pc_keys.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

// A script that does not parse is noted as a failure and gives no events. The test goes on after
// that, so callers assert the number of events before they index them.
std::vector<ScriptEvent> parsed(std::string_view script) {
  auto result = parseKeyScript(script);
  if (!result) {
    ADD_FAILURE() << result.error().line;
    return {};
  }
  return *result;
}

// The readings of a script, each giving its events one by one from the start.
ScriptKeyboard::Reading played(std::string_view script) {
  // The script is parsed once. The shared pointer keeps the events alive for the readings, which
  // outlive this function.
  auto events = std::make_shared<const std::vector<ScriptEvent>>(parsed(script));
  return [events]() -> ScriptKeyboard::Events {
    // Each reading has its own position, starting at 0, so a second one begins again at the first
    // event. The lambda is mutable because it moves that position on.
    return [events, next = std::size_t{0}]() mutable -> std::optional<ScriptEvent> {
      // The position stays at the end, so asking again gives the end again.
      if (next == events->size())
        return std::nullopt;
      return (*events)[next++];
    };
  };
}

// A token and the character and scan code its one key press must carry.
struct TokenCase {
  const char* token;
  std::uint8_t character;
  std::uint8_t scan;
};

using charCode::ctrl;
using charCode::None;

class KeyTokenTest : public testing::TestWithParam<TokenCase> {};

// A token stands for exactly one press; a second event would mean it was split into several.
TEST_P(KeyTokenTest, GivesThePressOfThePcKeyboard) {
  const std::vector<ScriptEvent> events = parsed(GetParam().token);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Press);
  EXPECT_EQ(events[0].press.character, GetParam().character) << GetParam().token;
  EXPECT_EQ(events[0].press.scan, GetParam().scan) << GetParam().token;
}

// Keys without a character of their own come in two kinds: Up or Del carry the Enhanced character,
// F1 or Alt-A carry None, and the scan code tells the keys apart. key:e0:4d spells out both bytes
// in hex and gives the same press as the enhanced Right key. The last row is the UTF-8 form of ñ,
// which is 164 in code page 437 and has no scan code.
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
  // Six tokens give four events, since NumLock only switches the state and is no press itself. The
  // lock starts on: the first Kp6 is a digit, the next two keypad keys are not, and after the
  // second NumLock Kp6 is a digit again.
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
  // Five characters, one wait and one snapshot. The quoted words in the comment give nothing, and
  // each escape gives one character.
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
    std::string script;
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
      {"Esc\n\nEsc\x01\xFF", "line 3: unknown token 'Esc\\x01\\xFF'"},
      {std::string("\"a\0b\"", 5), "line 1: NUL byte"},
      {std::string("Esc\n\0", 5), "line 2: NUL byte"},
      {"snap ../up", "line 1: snap needs a plain file name, not '../up'"},
      {"snap ..", "plain file name"},
      {"snap a/b", "plain file name"},
      {"snap \"quoted\"", "snap needs an argument"},
  };
  for (const Case& c : cases) {
    auto result = parseKeyScript(c.script);
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.error().status, 2);
    // Some rows hold just a part of the message, so the text is searched for and not compared
    // whole.
    EXPECT_NE(result.error().line.find(c.expected), std::string::npos) << result.error().line;
  }
}

TEST(KeyScriptTest, LongTokensAndNamesAreQuotedShortAndRefused) {
  // Gives the whole error line, or a fixed word for a script that parses, so that both outcomes
  // can be compared as text.
  auto problem = [](const std::string& script) {
    auto result = parseKeyScript(script);
    return result ? std::string("parsed") : result.error().line;
  };
  // The longest snapshot name is taken, one more byte is not.
  EXPECT_EQ(problem("snap " + std::string(200, 'n')), "parsed");
  // The name is one byte over the limit of 200. The message quotes its first 40 bytes, so a long
  // name cannot flood the error line.
  EXPECT_EQ(
      problem("snap " + std::string(201, 'n')),
      "key script line 1: snap needs a plain file name, not '" + std::string(40, 'n') + "'...");
  // An endless word is refused at its 257th byte, quoting 40.
  EXPECT_EQ(problem(std::string(10'000'000, 'x')),
            "key script line 1: token longer than 256 bytes '" + std::string(40, 'x') + "'...");
  // Ten million empty texts are no keys, and no deeper a parse than one.
  EXPECT_EQ(problem(std::string(10'000'000, '"')), "parsed");
  // A byte of 0x7F is quoted as four characters. The message up to and including the opening quote
  // is 48 characters long, and six quoted bytes add 24, which makes the 72 compared here.
  EXPECT_EQ(problem("Esc " + std::string(300, '\x7F')).substr(0, 72),
            "key script line 1: token longer than 256 bytes '\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F");
}

// A script read a byte at a time parses as it does whole: nothing depends on where the reads
// of a stream end, inside a UTF-8 character, an escape or a comment.
TEST(KeyScriptTest, AStreamReadByteByByteGivesTheSameEvents) {
  // Chosen so that single-byte reads split a two-byte UTF-8 character, a CR LF and both escapes,
  // and so that a line end stands between wait and its number.
  const std::string script =
      "# comment \"x\"\r\n\"\xC3\xB1 \\\" \\\\ \\n\" wait\n 3 NumLock Kp6 snap\tname F12 "
      "Ctrl-A key:e0:4d\n";
  const std::vector<ScriptEvent> whole = parsed(script);
  // Eight events come from the text, where \n is no escape but a backslash and an n. The wait,
  // Kp6, the snapshot, F12, Ctrl-A and the key token make the other six; NumLock adds none.
  ASSERT_EQ(whole.size(), 14u);
  std::size_t at = 0;
  // The reader hands out one byte for each call, however much room it is given, and 0 at the end
  // of the script. It works on the position outside by reference, so that must live as long as the
  // parser.
  KeyScriptParser parser([&](std::span<char> into) -> StartResult<std::size_t> {
    if (at == script.size())
      return std::size_t{0};
    into[0] = script[at++];
    return std::size_t{1};
  });
  for (const ScriptEvent& expected : whole) {
    auto event = parser.next();
    // Two things are asked here: that reading met no problem, and that there is an event and not
    // the end.
    ASSERT_TRUE(event && *event);
    EXPECT_EQ((*event)->kind, expected.kind);
    EXPECT_EQ((*event)->press, expected.press);
    EXPECT_EQ((*event)->count, expected.count);
    EXPECT_EQ((*event)->name, expected.name);
  }
  auto end = parser.next();
  // The end is a success without an event, so it can be told from a problem.
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);
}

TEST(ScriptKeyboardTest, KeysArriveTogetherUpToAWaitThenTheEndOfInput) {
  std::vector<std::string> snaps;
  // The script plays in two parts. The first check brings in a, b and the first snapshot, up to
  // the wait; c and the second snapshot come only after two checks have found nothing.
  ScriptKeyboard keyboard(played("\"ab\" snap one wait 2 \"c\" snap two"),
                          [&snaps](const std::string& name) { snaps.push_back(name); });
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  // The snapshot is taken during the check that brings the keys in, before the program has taken
  // even the first of them.
  EXPECT_EQ(snaps, std::vector<std::string>{"one"});
  EXPECT_EQ(keyboard.takeKey().character, 'a');
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(keyboard.takeKey().character, 'b');
  // These two empty checks are the wait of 2. It starts to count only when the buffer has been
  // emptied, not while b is still waiting.
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  // The second snapshot stands behind the wait, so the empty checks must not have set it off.
  EXPECT_EQ(snaps.size(), 1u);
  // The third check is past the wait: c arrives, and the snapshot after it is taken at once.
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(snaps, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(keyboard.takeKey().character, 'c');
  // With the last key taken and no event left, the keyboard reports the end and not just an empty
  // buffer.
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

TEST(ScriptKeyboardTest, DiscardEmptiesTheBuffer) {
  ScriptKeyboard keyboard(played("\"xyz\""), [](const std::string&) {});
  // One check brings all three keys into the buffer, as no wait parts them.
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  // All three go, not just the next one, so the following check finds the script at its end.
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

}  // namespace
}  // namespace keldrav
