// SPDX-License-Identifier: GPL-2.0-or-later
// Key script parsing: comments, texts, waits and snapshots, the lines problems name, copies of
// a reading that go on from its place, and what the check before a run finds.
#include "host/script/key_script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/key_script_source.h"
#include "pc/pc_keys.h"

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

std::string problemOf(std::string_view script) {
  auto result = parseKeyScript(script);
  return result ? std::string("parsed") : result.error().line;
}

bool sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
  return a.kind == b.kind && a.press == b.press && a.count == b.count && a.name == b.name;
}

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
      {"\"\t\"", "line 1: character not in code page 437"},
      {"\"\xC0\xAF\"", "line 1: quoted text is not valid UTF-8"},  // an overlong '/'
      {"\"\xED\xA0\x80\"", "line 1: quoted text is not valid UTF-8"},
      {"key:zz:00", "unknown token"},
      {"Esc\n\nEsc\x01\xFF", "line 3: unknown token 'Esc\\x01\\xFF'"},
      {std::string("\"a\0b\"", 5), "line 1: NUL byte"},
      {std::string("Esc\n\0", 5), "line 2: NUL byte"},
      {std::string("# note\0", 7), "line 1: NUL byte"},
      {"snap ../up", "line 1: snap needs a plain file name, not '../up'"},
      {"snap ..", "plain file name"},
      {"snap a/b", "plain file name"},
      {"snap \"quoted\"", "snap needs an argument"},
      // CR, LF and CR LF each end one line, and end comments and quoted texts alike.
      {"Esc\rEsc\rBogus", "line 3: unknown token 'Bogus'"},
      {"Esc\r\nEsc\r\nBogus", "line 3: unknown token 'Bogus'"},
      {"Esc\n\rBogus", "line 3: unknown token 'Bogus'"},
      {"# comment\rBogus", "line 2: unknown token 'Bogus'"},
      {"Esc\r\r\n\"open\rEsc", "line 3: unclosed quoted text"},
      {"wait\r\r7x", "line 3: wait needs a whole number"},
  };
  for (const Case& c : cases) {
    auto result = parseKeyScript(c.script);
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.error().status, 2);
    EXPECT_NE(result.error().line.find(c.expected), std::string::npos) << result.error().line;
  }
}

TEST(KeyScriptTest, LongTokensAndNamesAreQuotedShortAndRefused) {
  // The longest snapshot name is taken, one more byte is not.
  EXPECT_EQ(problemOf("snap " + std::string(200, 'n')), "parsed");
  EXPECT_EQ(
      problemOf("snap " + std::string(201, 'n')),
      "key script line 1: snap needs a plain file name, not '" + std::string(40, 'n') + "'...");
  // A word of 256 bytes is read (and is no token); an endless word is refused at its 257th
  // byte, quoting 40.
  EXPECT_EQ(problemOf(std::string(256, 'x')),
            "key script line 1: unknown token '" + std::string(40, 'x') + "'...");
  EXPECT_EQ(problemOf(std::string(10'000'000, 'x')),
            "key script line 1: token longer than 256 bytes '" + std::string(40, 'x') + "'...");
  // Ten million empty texts are no keys, and no deeper a parse than one.
  EXPECT_EQ(problemOf(std::string(10'000'000, '"')), "parsed");
  EXPECT_EQ(problemOf("Esc " + std::string(300, '\x7F')).substr(0, 72),
            "key script line 1: token longer than 256 bytes '\\x7F\\x7F\\x7F\\x7F\\x7F\\x7F");
}

// A copy of a reading made at any event goes on as the reading does: inside a word's
// argument, a UTF-8 character, an escape, a comment or a CR LF, with the line count it had.
TEST(KeyScriptTest, ACopyOfAReadingGoesOnAsTheReadingDoes) {
  const std::string events =
      "# comment \"x\"\r\n\"\xC3\xB1 \\\" \\\\ \\n\" wait\n 3 NumLock Kp6 snap\tname F12 "
      "Ctrl-A key:e0:4d Ctrl-Break\r\n";
  const std::string failing = events + "# " + std::string(250, 'z') + "\rBogus";
  const std::vector<ScriptEvent> expected = parsed(events);
  ASSERT_EQ(expected.size(), 15u);
  const std::string problem = problemOf(failing);
  EXPECT_EQ(problem, "key script line 5: unknown token 'Bogus'");
  for (std::size_t from = 0; from <= expected.size(); ++from) {
    SCOPED_TRACE(from);
    KeyScriptParser reading(events);
    KeyScriptParser failingReading(failing);
    for (std::size_t at = 0; at < from; ++at) {
      ASSERT_NE(reading.next(), nullptr);
      ASSERT_NE(failingReading.next(), nullptr);
    }
    KeyScriptParser copy = reading;
    for (std::size_t at = from; at < expected.size(); ++at) {
      const ScriptEvent* event = copy.next();
      ASSERT_NE(event, nullptr) << (copy.problem() ? copy.problem()->line : "ended");
      EXPECT_TRUE(sameEvent(*event, expected[at]));
    }
    EXPECT_EQ(copy.next(), nullptr);
    EXPECT_FALSE(copy.problem());
    KeyScriptParser failingCopy = failingReading;
    while (failingCopy.next() != nullptr) {
    }
    ASSERT_TRUE(failingCopy.problem());
    EXPECT_EQ(failingCopy.problem()->line, problem);
  }
}

// The check before a run finds what a reading finds, whatever byte stops a word or a text.
TEST(KeyScriptTest, TheCheckFindsWhatAReadingFinds) {
  const std::string cases[] = {
      "Esc Ctrl-PgDn Shift-F10 Ctrl-Break Backspace",  // names of 3 to 10 bytes
      "Alt-F12 Ctrl-F10 Shift-F12",                    // 7, 8 and 9 bytes
      "Shift-F10Shift-F Shift-F10Shift-F1",            // 16 and 17 bytes: no names
      "Ctrl-Left\tCtrl-Right\rEnd\r\nHome\n\rUp",
      "Esc\x01\xFF Enter",  // a control character within a word
      "EscEscEsc\x0b",
      "Esc\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F Up",
      std::string("Esc\0 Up", 7),  // a NUL ends a word
      // Texts stopped at every kind of byte.
      "\"0123456\x7F\"",
      "\"01234567\xC3\xB1 \"",
      "\"012345678\\\"abcdefghij\\\\\"",
      "\"0123456789\"\"ab\tc\"",
      "\"abcdefghijklm\x1Fnop\"",
      "\"abcdefghijklmnopqrstuvwxyz\r\"",
      std::string("\"abcdefghijklmno\0\"", 19),
      "# a comment\twith tabs\tand more than eight bytes\rEsc # and \"x\"\n\rBogus",
      std::string("# a comment ending at a NUL\0 Esc", 33),
      "wait\t 12 wait 7x snap\r\nname",
      "snap " + std::string(17, 'n') + " Kp6 NumLock Kp6 key:e0:4d F012",
  };
  const std::string padding = std::string(20, ' ') + "snap s";
  for (const std::string& script : cases) {
    SCOPED_TRACE(script);
    const std::string padded = script + padding;
    const auto checked = KeyScriptText::check(padded);
    EXPECT_EQ(checked ? std::string("parsed") : checked.error().line, problemOf(padded));
  }
}

// A copy of a reading goes on from inside a text and with Num Lock off, with the line count
// the reading had.
TEST(KeyScriptTest, ACopyGoesOnFromInsideATextWithNumLockOff) {
  const std::string script = "NumLock Kp6 \"ab\rc\" Kp6\nBogus";
  KeyScriptParser first(script);
  ASSERT_NE(first.next(), nullptr);  // Kp6
  ASSERT_NE(first.next(), nullptr);  // a
  KeyScriptParser second = first;
  const ScriptEvent* b = second.next();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->press.character, 'b');
  EXPECT_EQ(second.next(), nullptr);
  ASSERT_TRUE(second.problem());
  EXPECT_EQ(second.problem()->line, "key script line 1: unclosed quoted text");
}

}  // namespace
}  // namespace keldrav
