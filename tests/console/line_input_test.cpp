// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the line input: the editing keys, the 255 limit, the screen as the line is edited,
// the answer taken out of the line, "Redo from start", break and the end of input.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "fake_machine.h"
#include "pc/pc_keys.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

using Keys = std::vector<KeyPress>;

// Drives the line input with scripted keys and compares the returned line, the cursor, the bells
// and the screen cells with what is expected. The helpers build lists of key presses, joined with
// +, and press queues them on the fake machine before the call under test, which then takes them
// without waiting. editLine is tested for the editing itself, takeTextItem for cutting the answer
// out of a line, and readLine for the prompt, the repeated question and the endings. The last
// group repeats long lines on the graphics screen, where rows are 40 columns wide.
Keys operator+(Keys left, const Keys& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

Keys typed(std::string_view text) {
  Keys keys;
  // Converted to an unsigned code, so that a character such as \xFD becomes 253 whether or not
  // char is signed. The scan code stays 0, as for a key known by its character alone.
  for (char c : text)
    keys.push_back({static_cast<std::uint8_t>(c), 0});
  return keys;
}

Keys character(std::uint8_t code) {
  return {{code, scan::None}};
}
Keys ctrlKey(char letter) {
  return character(charCode::ctrl(letter));
}
// A character code of None marks the press as extended, leaving the scan code to tell which key it
// is.
Keys extended(std::uint8_t scanCode) {
  return {{charCode::None, scanCode}};
}

const Keys kEnter = character(charCode::Enter);
const Keys kEsc = character(charCode::Esc);
const Keys kBackspace = character(charCode::Backspace);
const Keys kTab = character(charCode::Tab);
const Keys kHome = extended(scan::Home);
const Keys kEnd = extended(scan::End);
const Keys kLeft = extended(scan::Left);
const Keys kRight = extended(scan::Right);
const Keys kUp = extended(scan::Up);
const Keys kIns = extended(scan::Ins);
const Keys kDel = extended(scan::Del);
const Keys kCtrlLeft = extended(scan::CtrlLeft);
const Keys kCtrlRight = extended(scan::CtrlRight);
const Keys kCtrlEnd = extended(scan::CtrlEnd);
// Both codes are 0, which is how a break reaches the reader; that sets it apart from the keys
// above, which have one code that is not 0.
const Keys kCtrlBreak = extended(scan::None);

// As long as a line can get, so one more character must ring the bell. The cases also cut pieces
// from it to stop just short of the limit.
const std::string k255(255, 'a');

class LineInputTest : public ::testing::Test {
 protected:
  FakeMachine machine;

  void press(const Keys& keys) {
    // Appends, so a test can call press more than once and the keys come in the order of the
    // calls.
    machine.keys.insert(machine.keys.end(), keys.begin(), keys.end());
  }
  static VideoState state() { return copyVideoState(); }
};

// --- Editing keys ---------------------------------------------------------------------------

struct EditCase {
  const char* name;
  Keys keys;  // Enter follows
  std::string line;
  int bells;
  std::size_t cursor;  // the index the cursor stands at when Enter comes
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in Test a second time.
class EditLineTest : public LineInputTest, public ::testing::WithParamInterface<EditCase> {};

// On the 80-column text screen from row 1, column 1: the line is returned whole, the screen
// shows exactly the line with blanks after it, and the cursor stands at its index.
TEST_P(EditLineTest, EditsTheLineOnTheScreen) {
  const EditCase& c = GetParam();
  press(c.keys + kEnter);
  EXPECT_EQ(editLine(Step::MenuAnswer), c.line);
  EXPECT_EQ(machine.bells, c.bells);
  const VideoState s = state();
  // Four rows hold 320 characters, enough for the longest line of 255 and 65 blanks behind it, so
  // characters left over from an erased line would be seen.
  const std::string shown = textRow(s, 1) + textRow(s, 2) + textRow(s, 3) + textRow(s, 4);
  EXPECT_EQ(shown, c.line + std::string(shown.size() - c.line.size(), ' '));
  // The index counts from 0 and the screen from 1: index 255 is row 1 + 3 = 4 and column 1 + 15 =
  // 16.
  EXPECT_EQ(s.cursorRow, 1 + static_cast<int>(c.cursor / 80));
  EXPECT_EQ(s.cursorColumn, 1 + static_cast<int>(c.cursor % 80));
  EXPECT_FALSE(s.cursorMarkShown);
}

// In RightSwitchesInsertOff, X goes in before a and gives Xabcd with the cursor at 1; Right moves
// it to 2 and ends the insert mode, so Y replaces b and the cursor ends at 3. In TabAtTheLimit,
// the tab from 250 aims at 256 and needs six blanks: five fit, and the sixth rings.
// LimitInInsertMode rings once for each refused character and leaves the cursor at 0. BellKeys
// holds fourteen keys that ring once each, and its last key shows that the line stayed empty until
// then.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditCase{"Typed", typed("abc"), "abc", 0, 3},
        EditCase{"OverwriteAtHome", typed("abc") + kHome + typed("X"), "Xbc", 0, 1},
        EditCase{"InsertWithIns", typed("abc") + kHome + kIns + typed("XY"), "XYabc", 0, 2},
        EditCase{"InsertWithCtrlR", typed("abc") + ctrlKey('K') + ctrlKey('R') + typed("X"), "Xabc",
                 0, 1},
        EditCase{"InsTwiceIsOverwrite", typed("abc") + kHome + kIns + kIns + typed("X"), "Xbc", 0,
                 1},
        EditCase{"RightSwitchesInsertOff",
                 typed("abcd") + kHome + kIns + typed("X") + kRight + typed("Y"), "XaYcd", 0, 3},
        EditCase{"BackspaceKeepsInsert",
                 typed("abcd") + kLeft + kLeft + kIns + typed("X") + kBackspace + typed("Y"),
                 "abYcd", 0, 3},
        EditCase{"DelKeepsInsert", typed("abcd") + kHome + kIns + kDel + typed("X"), "Xbcd", 0, 1},
        EditCase{"CtrlJSwitchesInsertOff", typed("abcd") + kHome + kIns + ctrlKey('J') + typed("X"),
                 "Xbcd", 0, 1},
        EditCase{"EscSwitchesInsertOff",
                 typed("abc") + kIns + kEsc + typed("xy") + kHome + typed("Z"), "Zy", 0, 1},
        EditCase{"HomeSwitchesInsertOff", typed("abc") + kIns + kHome + typed("Z"), "Zbc", 0, 1},
        EditCase{"BackspaceDeletesBefore", typed("abc") + kLeft + kBackspace, "ac", 0, 1},
        EditCase{"BackspaceAtStartDeletesUnder", typed("abc") + kHome + kBackspace, "bc", 0, 0},
        EditCase{"BackspaceOnEmptyLine", kBackspace, "", 0, 0},
        EditCase{"DelUnderCursor", typed("abc") + kHome + kDel, "bc", 0, 0},
        EditCase{"DelAtEndDoesNothing", typed("abc") + kDel, "abc", 0, 3},
        EditCase{"EscErasesLine", typed("abc") + kEsc, "", 0, 0},
        EditCase{"CtrlUErasesLine", typed("abc") + kLeft + ctrlKey('U') + typed("d"), "d", 0, 1},
        EditCase{"CtrlEErasesToEnd", typed("abcdef") + kLeft + kLeft + kLeft + ctrlKey('E'), "abc",
                 0, 3},
        EditCase{"CtrlEndErasesToEnd", typed("abcdef") + kHome + kRight + kCtrlEnd, "a", 0, 1},
        EditCase{"LeftAtStartDoesNothing", kLeft + typed("a"), "a", 0, 1},
        EditCase{"CtrlBracketIsLeft", typed("abc") + ctrlKey(']') + typed("X"), "abX", 0, 3},
        EditCase{"RightAtEndTypesBlank", typed("ab") + kRight + typed("c"), "ab c", 0, 4},
        EditCase{"CtrlBackslashIsRight", typed("ab") + kHome + ctrlKey('\\') + typed("X"), "aX", 0,
                 2},
        EditCase{
            "EndAndCtrlN",
            typed("abc") + kHome + kEnd + typed("d") + ctrlKey('K') + ctrlKey('N') + typed("e"),
            "abcde", 0, 5},
        EditCase{"WordRight", typed("ab cd, ef") + kHome + kCtrlRight + typed("X"), "ab Xd, ef", 0,
                 4},
        EditCase{"WordRightTwiceWithCtrlF",
                 typed("ab cd, ef") + kHome + ctrlKey('F') + ctrlKey('F') + typed("X"), "ab cd, Xf",
                 0, 8},
        EditCase{"WordRightToTheEnd",
                 typed("ab cd") + kHome + kCtrlRight + kCtrlRight + kCtrlRight + typed("X"),
                 "ab cdX", 0, 6},
        EditCase{"WordLeft", typed("ab cd, ef") + kCtrlLeft + typed("X"), "ab cd, Xf", 0, 8},
        EditCase{"WordLeftTwiceWithCtrlB",
                 typed("ab cd, ef") + ctrlKey('B') + ctrlKey('B') + typed("X"), "ab Xd, ef", 0, 4},
        EditCase{"WordLeftFromInsideAWord", typed("abcd") + kLeft + kCtrlLeft + typed("X"), "Xbcd",
                 0, 1},
        EditCase{"TabToNextMultipleOf8", typed("ab") + kTab + typed("c"), "ab      c", 0, 9},
        EditCase{"TabFromAMultipleOf8", typed("12345678") + ctrlKey('I') + typed("c"),
                 "12345678        c", 0, 17},
        EditCase{"TabOverwrites", typed("abcdefghij") + kHome + kTab + typed("X"), "        Xj", 0,
                 9},
        EditCase{"BellKeys",
                 // Alt-A, Shift-F1, Shift-Tab and Ctrl-2 among them
                 ctrlKey('G') + ctrlKey('L') + ctrlKey('^') + ctrlKey('_') + kUp +
                     extended(scan::Down) + extended(scan::PgUp) + extended(scan::PgDn) +
                     extended(scan::A) + extended(scan::ShiftF1) + extended(scan::CtrlHome) +
                     extended(scan::Tab) + extended(scan::AltDigit1) + extended(scan::Digit2) +
                     typed("a"),
                 "a", 14, 1},
        EditCase{"SilentKeys",
                 extended(scan::F1) + extended(scan::F10) + extended(scan::F11) +
                     extended(scan::F12) + ctrlKey('T') + extended(scan::Keypad5) + typed("\xFD") +
                     typed("a"),
                 "a", 0, 1},
        EditCase{"ControlCharactersAreTyped", typed("\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A"),
                 "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 0, 11},
        EditCase{"EnterInTheMiddleGivesTheWholeLine", typed("abc") + kLeft + kLeft, "abc", 0, 1},
        EditCase{"LimitOf255RingsForThe256th", typed(k255) + typed("b"), k255, 1, 255},
        EditCase{"LimitInInsertMode", typed(k255) + kHome + kIns + typed("bc"), k255, 2, 0},
        EditCase{"OverwriteAtTheLimit", typed(k255) + kHome + typed("b"), "b" + k255.substr(1), 0,
                 1},
        EditCase{"RightAtTheLimit", typed(k255) + kRight, k255, 1, 255},
        EditCase{"TabAtTheLimit", typed(k255.substr(0, 250)) + kTab, k255.substr(0, 250) + "     ",
                 1, 255}),
    CaseName{});

// A machine that notes the cursor mark at every key check, which is when the line waits.
class MarkMachine : public FakeMachine {
 public:
  struct Mark {
    bool shown, insert;
    int row, column;
    // Lets the whole list of marks be compared with the expected one in a single check.
    bool operator==(const Mark&) const = default;
  };
  KeyState checkKey() override {
    const VideoState s = copyVideoState();
    // Noted before the key is handed over, so each mark shows the screen as the keys before it
    // left it.
    marks.push_back({s.cursorMarkShown, s.cursorMarkInsert, s.cursorRow, s.cursorColumn});
    return FakeMachine::checkKey();
  }
  std::vector<Mark> marks;
};

TEST(LineInputMarkTest, MarkShowsTheCursorAndModeWhileWaiting) {
  MarkMachine machine;
  for (const Keys& keys : {typed("a"), kIns, typed("b"), kLeft, kEnter}) {
    machine.keys.insert(machine.keys.end(), keys.begin(), keys.end());
  }
  EXPECT_EQ(readLine("", Step::MenuAnswer), "ab");
  // One mark for each of the five keys. The question mark and its blank fill columns 1 and 2, so
  // the wait begins in column 3; a moves it to 4, Ins changes only the mode, b moves it to 5, and
  // Left goes back to 4 and ends the insert mode.
  const std::vector<MarkMachine::Mark> expected = {{true, false, 1, 3},
                                                   {true, false, 1, 4},
                                                   {true, true, 1, 4},
                                                   {true, true, 1, 5},
                                                   {true, false, 1, 4}};
  EXPECT_EQ(machine.marks, expected);
  EXPECT_FALSE(copyVideoState().cursorMarkShown);
}

// --- The answer of a line -------------------------------------------------------------------

struct ItemCase {
  const char* line;
  // No value means that the line is refused; an empty text is an accepted answer.
  std::optional<std::string> answer;
};

// Quotes count only when they open the item: they then protect blanks and commas, and just blanks
// may follow the closing one. In a"b" they are ordinary characters. A missing closing quote is
// accepted, and the text then runs to the end of the line with its blanks.
TEST(TakeTextItemTest, TakesTheAnswerOrRefusesTheLine) {
  // The literal with \xA4 is split in two because the a after it would be read as another
  // hexadecimal digit.
  const std::vector<ItemCase> cases = {
      {"d", "d"},
      {"  d  ", "d"},
      {"\t\n d e ", "d e"},
      {"d\t", "d\t"},  // only blanks are removed at the end
      {"", ""},
      {"     ", ""},
      {"\"d\"", "d"},
      {"  \" a, b \"  ", " a, b "},
      {"\"unclosed, text ", "unclosed, text "},
      {"\"\"", ""},
      {"\"a\" x", std::nullopt},
      {"\"a\",", std::nullopt},
      {"a,b", std::nullopt},
      {"a, ", std::nullopt},
      {",", std::nullopt},
      {"Ma\xA4"
       "ana",
       "Ma\xA4"
       "ana"},
      {"a\"b\"", "a\"b\""},
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(takeTextItem(c.line), c.answer) << '[' << c.line << ']';
  }
}

// --- readLine -------------------------------------------------------------------------------

TEST_F(LineInputTest, EmptyPromptShowsQuestionMarkAndAnswerStartsInColumn3) {
  // The typed blanks stay on the screen, which puts d in column 5, but they are not part of the
  // answer.
  press(typed("  d ") + kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), "d");
  EXPECT_EQ(textRow(state(), 1).substr(0, 7), "?   d  ");
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 1);
}

TEST_F(LineInputTest, PromptComesBeforeTheQuestionMark) {
  // Starts away from the top, so the prompt is seen to begin at the cursor's row.
  moveCursor(3, 1);
  press(typed("f.txt") + kEnter);
  EXPECT_EQ(readLine("Escriba el nombre del archivo: ", Step::SaveName), "f.txt");
  EXPECT_EQ(textRow(state(), 3).substr(0, 40), "Escriba el nombre del archivo: ? f.txt  ");
}

TEST_F(LineInputTest, EnterOnAnEmptyLineGivesTheEmptyText) {
  press(kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), "");
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(textRow(state(), 2), std::string(80, ' '));
}

TEST_F(LineInputTest, RefusedLineIsAskedAgainAfterRedoFromStart) {
  // The comma in a,b is outside quotes and has the line refused; the second answer holds one
  // inside quotes and passes.
  press(typed("a,b") + kEnter + typed("\"x, y\"") + kEnter);
  EXPECT_EQ(readLine("Nombre: ", Step::LoadName), "x, y");
  const VideoState s = state();
  EXPECT_EQ(textRow(s, 1).substr(0, 14), "Nombre: ? a,b ");
  // The message comes after an empty row, so the question returns in row 4 and the cursor ends in
  // row 5.
  EXPECT_EQ(textRow(s, 2), std::string(80, ' '));
  EXPECT_EQ(textRow(s, 3).substr(0, 16), "Redo from start ");
  EXPECT_EQ(textRow(s, 4).substr(0, 17), "Nombre: ? \"x, y\" ");
  EXPECT_EQ(s.cursorRow, 5);
  EXPECT_EQ(s.cursorColumn, 1);
}

TEST_F(LineInputTest, EscClearsTheTypedCharactersFromTheScreen) {
  press(typed("borrar") + kEsc + kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), "");
  EXPECT_EQ(textRow(state(), 1), "? " + std::string(78, ' '));
}

struct BreakCase {
  const char* name;
  Keys key;
};

class LineBreakOffTest : public LineInputTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreakOffTest, WritesBreakAfterTheTextAndEndsWithStatus130) {
  // Home takes the cursor away from the end, so the row checked below proves that *Break* goes
  // after the text and not over it. The two z keys wait behind the break and must be thrown away.
  press(typed("abc") + kHome + GetParam().key + typed("zz"));
  EXPECT_EQ(endingOf([] { readLine("", Step::SaveName); }).end, (ProgramEnd{130, true}));
  EXPECT_TRUE(machine.keys.empty());  // waiting keys are discarded
  EXPECT_EQ(machine.stdoutText, "*Break*");
  const VideoState s = state();
  EXPECT_EQ(textRow(s, 1).substr(0, 13), "? abc*Break* ");
  EXPECT_FALSE(s.cursorMarkShown);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineBreakOffTest,
                         ::testing::Values(BreakCase{"CtrlC", ctrlKey('C')},
                                           BreakCase{"CtrlBreak", kCtrlBreak}),
                         CaseName{});

TEST_F(LineInputTest, EndOfKeysEndsWithInputPastEndOfFile) {
  press(typed("ab"));
  // The keys run out before Enter. The two typed characters are not returned as an answer; the
  // error carries the step that was passed in, and the cursor mark must be gone by then.
  EXPECT_EQ(errorRaisedBy([] { readLine("", Step::LoadName); }),
            (RunTimeError{ErrorNumber::InputPastEndOfFile, Step::LoadName}));
  EXPECT_FALSE(state().cursorMarkShown);
}

TEST_F(LineInputTest, ClosedWindowEndsQuietly) {
  machine.keysEnd = KeyState::Shutdown;
  press(typed("ab"));
  // Unlike the end of the keys, a closed window raises no error: the program ends with status 0
  // and writes nothing.
  EXPECT_EQ(endingOf([] { readLine("", Step::MenuAnswer); }).end, (ProgramEnd{0, false}));
  EXPECT_EQ(machine.stdoutText, "");
}

TEST_F(LineInputTest, RedirectedInputBytesAreKeys) {
  // The backspace byte deletes b, the line feed adds nothing to the line, and the carriage return
  // acts as Enter, which leaves acd.
  machine.stdinBytes = std::string("ab\bc\nd\rrest");
  press(typed("k") + kEnter);  // the keyboard is not read
  EXPECT_EQ(readLine("", Step::MenuAnswer), "acd");
  EXPECT_EQ(textRow(state(), 1).substr(0, 6), "? acd ");
  // Nothing past the carriage return has been taken. The next call reads these four bytes, finds
  // no Enter and meets the end of the input.
  EXPECT_EQ(*machine.stdinBytes, "rest");
  EXPECT_EQ(errorRaisedBy([] { readLine("", Step::MenuAnswer); }),
            (RunTimeError{ErrorNumber::InputPastEndOfFile, Step::MenuAnswer}));
  // Both queued keys, k and Enter, are still there.
  EXPECT_EQ(machine.keys.size(), 2u);
}

// --- Lines longer than a row on the 40-column graphics screen -------------------------------

class GraphicsLineInputTest : public LineInputTest {
 protected:
  // Replaces the 80-column text screen for this group: after the question mark and its blank, 38
  // characters fit on the first row.
  void SetUp() override { setGraphicsMode(); }

  static std::string pattern(std::size_t length) {
    std::string text;
    // Neighbouring letters differ, so a cell shifted by one is noticed; the letters start again at
    // index 26, which makes index 40 an o.
    for (std::size_t i = 0; i < length; ++i)
      text.push_back(static_cast<char>('a' + i % 26));
    return text;
  }
};

TEST_F(GraphicsLineInputTest, EnterOnTheFirstRowOfTwoLeavesTheCursorOnTheSecond) {
  const std::string line = pattern(50);
  press(typed(line) + kHome + kRight + kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), line);
  // Enter comes with the cursor on the first row, and the cursor goes to the row below it,
  // although the line still has 12 characters there.
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 1);
  printText("Z", false);
  const VideoState s = state();
  EXPECT_EQ(graphicsRow(s, 1), "? " + line.substr(0, 38));
  // Z covers the character at index 38; the 11 after it stay, and 28 blanks fill the row.
  EXPECT_EQ(graphicsRow(s, 2), "Z" + line.substr(39) + std::string(28, ' '));
}

TEST_F(GraphicsLineInputTest, LeftFromColumn1GoesToTheEndOfTheRowAbove) {
  const std::string line = pattern(41);
  // There is no prompt, so index 40 is column 1 of row 2. The first Left reaches it from the end
  // of the line, and the second goes to index 39 in column 40 of row 1, where X is typed.
  press(typed(line) + kLeft + kLeft + typed("X") + kEnter);
  std::string expected = line;
  expected[39] = 'X';
  EXPECT_EQ(editLine(Step::MenuAnswer), expected);
  const VideoState s = state();
  EXPECT_EQ(graphicsRow(s, 1), expected.substr(0, 40));
  EXPECT_EQ(graphicsCell(s, 2, 1), 'o');
  EXPECT_EQ(s.cursorRow, 2);  // after X at the last column, the cursor is on the next row
  EXPECT_EQ(s.cursorColumn, 1);
}

TEST_F(GraphicsLineInputTest, LinePastTheBottomScrollsTheWindowButNotRow25) {
  moveCursor(25, 1);
  printText("pie", false);
  moveCursor(24, 1);
  // With the prompt this makes 47 characters, 40 on the first row and 7 on the next. Starting in
  // row 24, the window scrolls once for the second row and once for Enter, which moves the first
  // row up to 22.
  const std::string line = pattern(45);
  press(typed(line) + kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), line);
  const VideoState s = state();
  EXPECT_EQ(graphicsRow(s, 22), "? " + line.substr(0, 38));
  EXPECT_EQ(graphicsRow(s, 23), line.substr(38) + std::string(33, ' '));
  EXPECT_EQ(graphicsRow(s, 24), std::string(40, ' '));
  EXPECT_EQ(graphicsRow(s, 25).substr(0, 4), "pie ");
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, 1);
}

TEST_F(GraphicsLineInputTest, LongestLineSpansSevenRowsAndShrinksCleanly) {
  // The prompt and 255 characters make 257, which is six full rows and 17 cells of a seventh. The
  // b rings the only bell, and Ctrl-E at the start then has to blank all seven rows.
  press(typed(k255) + typed("b") + kHome + ctrlKey('E') + typed("ok") + kEnter);
  EXPECT_EQ(readLine("", Step::MenuAnswer), "ok");
  EXPECT_EQ(machine.bells, 1);
  const VideoState s = state();
  EXPECT_EQ(graphicsRow(s, 1), "? ok" + std::string(36, ' '));
  for (int row = 2; row <= 7; ++row)
    EXPECT_EQ(graphicsRow(s, row), std::string(40, ' ')) << row;
  EXPECT_EQ(s.cursorRow, 2);
}

}  // namespace
}  // namespace keldrav
