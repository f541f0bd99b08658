// SPDX-License-Identifier: GPL-2.0-or-later
// Key script parsing: comments, texts, waits and snapshots, the lines problems name, a stream
// read in pieces of any size, readings that go on from another's place, and what the check
// before a run finds.
#include "host/script/key_script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Pieces of the script of a given size, the last one shorter.
ScriptPieces piecesOf(const std::string& script, std::size_t size) {
  return [&script, size, at = std::size_t{0}]() mutable -> StartResult<std::string_view> {
    const std::string_view piece = std::string_view(script).substr(at, size);
    at += piece.size();
    return piece;
  };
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

// A script read in pieces of any size parses as it does whole: nothing depends on where the
// reads of a stream end, inside a word, a UTF-8 character, an escape, a comment or a CR LF.
TEST(KeyScriptTest, AStreamReadInPiecesGivesTheSameEventsAndProblems) {
  const std::string events =
      "# comment \"x\"\r\n\"\xC3\xB1 \\\" \\\\ \\n\" wait\n 3 NumLock Kp6 snap\tname F12 "
      "Ctrl-A key:e0:4d Ctrl-Break\r\n";
  const std::string failing = events + "# " + std::string(250, 'z') + "\rBogus";
  const std::vector<ScriptEvent> expected = parsed(events);
  ASSERT_EQ(expected.size(), 15u);
  const std::string problem = problemOf(failing);
  EXPECT_EQ(problem, "key script line 5: unknown token 'Bogus'");
  for (const std::size_t size : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(size);
    KeyScriptParser parser(piecesOf(events, size));
    for (const ScriptEvent& want : expected) {
      const ScriptEvent* event = parser.next();
      ASSERT_NE(event, nullptr) << (parser.problem() ? parser.problem()->line : "ended");
      EXPECT_TRUE(sameEvent(*event, want));
    }
    EXPECT_EQ(parser.next(), nullptr);
    EXPECT_FALSE(parser.problem());
    KeyScriptParser failingParser(piecesOf(failing, size));
    while (failingParser.next() != nullptr) {
    }
    ASSERT_TRUE(failingParser.problem());
    EXPECT_EQ(failingParser.problem()->line, problem);
  }
}

// Everything a reading finds, as text: each event, then its problem or its end. With runs,
// the characters of texts are taken a few runs at a time, as the keyboard takes them.
std::string readingOf(ScriptPieces pieces, bool runs) {
  KeyScriptParser parser(std::move(pieces));
  std::string found;
  const auto press = [&found](const KeyPress& key) {
    found += "p" + std::to_string(key.character) + "." + std::to_string(key.scan) + " ";
  };
  for (;;) {
    std::array<KeyPress, 5> typed;
    if (const std::size_t count = runs ? parser.typedRun(typed) : 0) {
      for (std::size_t at = 0; at < count; ++at)
        press(typed[at]);
      continue;
    }
    const ScriptEvent* event = parser.next();
    if (event == nullptr)
      break;
    if (event->kind == ScriptEvent::Kind::Press) {
      press(event->press);
    } else {
      found += event->kind == ScriptEvent::Kind::Wait ? "w" + std::to_string(event->count) + " "
                                                      : "s:" + event->name + " ";
    }
  }
  return found + (parser.problem() ? parser.problem()->line : "end");
}

std::string checkOf(ScriptPieces pieces) {
  KeyScriptParser parser(std::move(pieces));
  const auto checked = checkKeyScript(parser);
  return checked ? std::to_string(checked->mostPressesBeforeASnapshot) : checked.error().line;
}

// Words, texts and comments are read several bytes at a time where the piece at hand holds
// them, and a byte at a time across the ends of pieces: all readings find the same events and
// the same problems, whatever byte stops a word or a text and wherever it falls.
TEST(KeyScriptTest, ReadingManyBytesAtOnceFindsWhatReadingOneAtATimeDoes) {
  const std::string cases[] = {
      "Esc Ctrl-PgDn Shift-F10 Ctrl-Break Backspace",  // names of 3 to 10 bytes
      "Alt-F12 Ctrl-F10 Shift-F12",                    // 7, 8 and 9 bytes
      "Shift-F10Shift-F Shift-F10Shift-F1",            // 16 and 17 bytes: no names
      "Ctrl-Left\tCtrl-Right\rEnd\r\nHome\n\rUp",
      "Esc\x01\xFF Enter",  // a control character within a word
      "EscEscEsc\x0b",
      "Esc\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F Up",
      std::string("Esc\0 Up", 7),  // a NUL ends a word
      // Texts stopped at every kind of byte, at every place of eight.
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
  const std::string padding = std::string(20, ' ') + "snap s";  // bytes for the wider reads
  for (const std::string& script : cases) {
    SCOPED_TRACE(script);
    const std::string padded = script + padding;
    const std::string oneAtATime = readingOf(piecesOf(padded, 1), false);
    EXPECT_EQ(readingOf(textPieces(padded), false), oneAtATime);
    EXPECT_EQ(readingOf(textPieces(padded), true), oneAtATime);
    EXPECT_EQ(checkOf(textPieces(padded)), checkOf(piecesOf(padded, 1)));
  }
}

// A reading can go on from where another one stood, inside a text and with Num Lock off,
// with the line count it had.
TEST(KeyScriptTest, AReadingGoesOnFromThePlaceOfAnother) {
  const std::string script = "NumLock Kp6 \"ab\rc\" Kp6\nBogus";
  KeyScriptParser first(textPieces(script));
  ASSERT_NE(first.next(), nullptr);  // Kp6
  ASSERT_NE(first.next(), nullptr);  // a
  const ScriptPlace place = first.place();
  EXPECT_TRUE(place.inQuote);
  EXPECT_FALSE(place.numLock);
  KeyScriptParser second(textPieces(script, place.offset), {}, place);
  const ScriptEvent* b = second.next();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->press.character, 'b');
  EXPECT_EQ(second.next(), nullptr);
  ASSERT_TRUE(second.problem());
  EXPECT_EQ(second.problem()->line, "key script line 1: unclosed quoted text");
}

TEST(KeyScriptTest, AReadingOfOtherBytesThanTheCheckedOnesFails) {
  const std::string checkedText = "Esc wait 1 \"abc\" # and a comment long enough";
  KeyScriptParser check(textPieces(checkedText));
  const auto checked = checkKeyScript(check);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->fingerprint.length(), checkedText.size());
  const std::string others[] = {
      "Esc wait 1 \"abd\" # and a comment long enough",  // one byte other
      "Esc wait 1 \"abc\" # and a comment long enougx",  // in the last, partial word
      "Esc wait 1",                                      // shorter
      "Esc wait 1 \"abc\" # and a comment long enough Esc",
      "",
  };
  for (const std::size_t size : {3, 8, 1000}) {
    KeyScriptParser same(piecesOf(checkedText, size));
    same.expect(checked->fingerprint);
    while (same.next() != nullptr) {
    }
    EXPECT_FALSE(same.problem()) << size;
    for (const std::string& now : others) {
      SCOPED_TRACE(now);
      KeyScriptParser reading(piecesOf(now, size), "keys.txt");
      reading.expect(checked->fingerprint);
      while (reading.next() != nullptr) {
      }
      ASSERT_TRUE(reading.problem());
      EXPECT_EQ(reading.problem()->status, 2);
      EXPECT_EQ(reading.problem()->line, "keys.txt: the key script changed after it was checked");
    }
  }
}

TEST(KeyScriptTest, TheCheckCountsThePressesThatArriveAheadOfASnapshot) {
  struct Case {
    const char* script;
    std::uint64_t presses;
  };
  const Case cases[] = {
      {"Esc Esc wait 1 snap a", 0},
      {"Esc Esc snap a wait 1 Esc", 2},
      {"\"abc\" wait 0 Esc snap a", 4},  // a wait of no checks holds nothing back
      {"Esc wait 2 \"ab\" snap a snap b Esc wait 1 Esc snap c", 2},
  };
  for (const Case& c : cases) {
    KeyScriptParser parser(textPieces(c.script));
    const auto checked = checkKeyScript(parser);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->mostPressesBeforeASnapshot, c.presses) << c.script;
  }
}

}  // namespace
}  // namespace keldrav
