// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the screen operations: the fit rule, wrapping, scrolling, colours, lines and boxes,
// and the argument errors.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

// GoogleTest builds a new fixture object for each test and each parameter row, so the machine
// below is constructed before the test body and destroyed after it. A loop inside one test gets no
// such renewal.
class ScreenTest : public ::testing::Test {
 protected:
  FakeMachine machine;

  // Returns a copy by value, so a snapshot taken before an operation stays as it was and can be
  // compared with one taken after it.
  static VideoState state() { return copyVideoState(); }

  // Every pixel of the screen set to a value that drawing and text never use together.
  static void fillPixels(std::uint8_t value) {
    VideoAccess video;
    video->pixels.fill(value);
  }
};

// --- Text output: the fit rule and wrapping -------------------------------------------------

struct PrintCase {
  const char* name;
  // Picks the screen: 40 columns when true, 80 when false. It also picks which helper reads the
  // rows back.
  bool graphics;
  int column;  // the cursor's column before the texts, on row 1
  std::vector<std::string> texts;
  // Applies to the last text only; the earlier ones are printed without a break, so the fit rule
  // alone decides where the next one starts.
  bool lineBreakAfterLast;
  int row;  // the cursor afterwards
  // May be one past the last column: a text that fills its row leaves the cursor in column 41, and
  // the row changes only when more text or a line break follows.
  int endColumn;
  std::string row1;  // the start of rows 1 and 2
  std::string row2;
};

class PrintTextTest : public ScreenTest, public ::testing::WithParamInterface<PrintCase> {};

// Prints the texts one after another from the given column of row 1, then checks the cursor and
// the start of the first two rows.
TEST_P(PrintTextTest, PlacesTextByTheFitRule) {
  const PrintCase& c = GetParam();
  if (c.graphics)
    setGraphicsMode();
  // Comes after the mode is chosen, because the largest accepted column depends on the screen.
  moveCursor(1, c.column);
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    printText(c.texts[i], c.lineBreakAfterLast && i + 1 == c.texts.size());
  }
  const VideoState s = state();
  EXPECT_EQ(s.cursorRow, c.row);
  EXPECT_EQ(s.cursorColumn, c.endColumn);
  const std::string row1 = c.graphics ? graphicsRow(s, 1) : textRow(s, 1);
  const std::string row2 = c.graphics ? graphicsRow(s, 2) : textRow(s, 2);
  // Only as many characters as the expected text holds are compared. A blank at its end, as in
  // "bcdef ", therefore checks that the cell after the text is empty.
  EXPECT_EQ(row1.substr(0, c.row1.size()), c.row1);
  EXPECT_EQ(row2.substr(0, c.row2.size()), c.row2);
}

const std::string k40(40, 'x');
const std::string k85 = std::string(80, 'a') + "bcdef";

// The edge cases turn on one column. From column 35, six characters fill columns 35 to 40 and
// stay, leaving the cursor in 41; seven would need column 41, so the whole text moves to row 2 and
// ends before column 8. A text longer than a row cannot be helped by moving: 85 characters from
// column 1 put 80 on row 1 and 5 on row 2, leaving column 6. A break after a full row moves down
// once, to row 2, not twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTextTest,
    ::testing::Values(
        PrintCase{
            "FullRowThenBreakMovesOneRow", true, 1, {k40}, true, 2, 1, k40, std::string(40, ' ')},
        PrintCase{"FullRowLeavesColumnPastTheEdge", true, 1, {k40}, false, 1, 41, k40, ""},
        PrintCase{"NextTextAfterFullRowStartsBelow", true, 1, {k40, "y"}, false, 2, 2, k40, "y "},
        PrintCase{"TooLongForRestStartsOnNextRow",
                  true,
                  35,
                  {"1234567"},
                  false,
                  2,
                  8,
                  std::string(40, ' '),
                  "1234567 "},
        PrintCase{"ExactFitStaysOnRow",
                  true,
                  35,
                  {"123456"},
                  false,
                  1,
                  41,
                  std::string(34, ' ') + "123456",
                  std::string(40, ' ')},
        PrintCase{"EmptyTextPastTheEdgeDoesNothing",
                  true,
                  40,
                  {"z", ""},
                  false,
                  1,
                  41,
                  std::string(39, ' ') + "z",
                  std::string(40, ' ')},
        PrintCase{"TextLongerThanARowWrapsAt80",
                  false,
                  1,
                  {k85},
                  false,
                  2,
                  6,
                  std::string(80, 'a'),
                  "bcdef "},
        PrintCase{"NoBreakBeforeWhenInColumnOne",
                  false,
                  1,
                  {k85},
                  true,
                  3,
                  1,
                  std::string(80, 'a'),
                  "bcdef "},
        PrintCase{"TwoTextsOnOneRow", false, 5, {"ab", "cd"}, false, 1, 9, "    abcd ", ""}),
    CaseName{});

// --- Scrolling ------------------------------------------------------------------------------

TEST_F(ScreenTest, GraphicsLineBreakOnRows24And25ScrollsPixelsAndKeepsRow25) {
  for (int startRow : {24, 25}) {
    SCOPED_TRACE(startRow);
    // Both start rows run within one test, so the second pass has to discard the scrolled picture
    // and cursor of the first.
    resetVideoState();
    setGraphicsMode();
    {
      // The inner block ends the access object's life before the snapshot is taken and the screen
      // operations run.
      VideoAccess video;
      for (int y = 0; y < VideoState::kHeight; ++y) {
        for (int x = 0; x < VideoState::kWidth; ++x) {
          // The values run from 1 to 3, so an emptied pixel, 0, cannot be mistaken for a kept one.
          // Since 8 is not a multiple of 3, a shift by one text row changes every value: column 0
          // holds 1 at y 0 and 3 at y 8.
          video->pixel(x, y) = static_cast<std::uint8_t>(1 + (y + x / 8) % 3);
        }
      }
    }
    const VideoState before = state();
    moveCursor(startRow, 7);
    lineBreak();
    const VideoState after = state();
    EXPECT_EQ(after.cursorRow, 24);
    EXPECT_EQ(after.cursorColumn, 1);
    for (int y = 0; y < VideoState::kHeight; ++y) {
      for (int x = 0; x < VideoState::kWidth; ++x) {
        // Text rows are 8 pixels high. Rows 1 to 23 (y 0 to 183) take what stood one row lower,
        // row 24 (y 184 to 191) is emptied, and row 25 (y 192 to 199) stays.
        const int expected = y < 184 ? before.pixel(x, y + 8) : y < 192 ? 0 : before.pixel(x, y);
        // An assertion that stops at the first wrong pixel; otherwise a wrong scroll could report
        // up to 64000 of them.
        ASSERT_EQ(after.pixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(ScreenTest, TextLineBreakOnRow24ScrollsWindowWithCurrentColours) {
  for (int row = 1; row <= 25; ++row) {
    moveCursor(row, 1);
    // Row 1 gets B, row 2 gets C, and so on to Z on row 25. No line break is asked for, since one
    // on row 24 or 25 would scroll the letters already placed.
    printText(std::string(1, static_cast<char>('A' + row)), false);
  }
  // Set only after the letters are written, so they keep 0x07 and only the row that scrolling adds
  // can show the new colours.
  setColors(14, 1);
  moveCursor(24, 1);
  lineBreak();
  const VideoState s = state();
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, 1);
  // After the scroll each row holds the letter of the row below it: row 1 has C, row 23 has Y.
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(s.cell(row, 1).character, 'A' + row + 1) << row;
  EXPECT_EQ(textRow(s, 24), std::string(80, ' '));
  // Background 1 in the high half and foreground 14 in the low half give 0x1E. The last column is
  // read to show that the new row is coloured to its end.
  EXPECT_EQ(s.cell(24, 80).attribute, 0x1E);
  EXPECT_EQ(s.cell(25, 1).character, 'A' + 25);
  EXPECT_EQ(s.cell(25, 1).attribute, 0x07);
}

// Row 24 is the last row a line break can reach; moving onto it from row 23 must leave row 1 in
// place, and only a further break scrolls.
TEST_F(ScreenTest, LineBreakAboveTheBottomMovesDownWithoutScrolling) {
  printText("top", false);
  moveCursor(23, 9);
  lineBreak();
  EXPECT_EQ(state().cursorRow, 24);
  EXPECT_EQ(state().cursorColumn, 1);
  EXPECT_EQ(textRow(state(), 1).substr(0, 3), "top");
}

// --- Characters, clearing and modes ---------------------------------------------------------

TEST_F(ScreenTest, GraphicsCharacterReplacesTheWholeCell) {
  setGraphicsMode();
  // A nonzero background shows whether the character's empty pixels are written too, rather than
  // just its strokes.
  fillPixels(2);
  // This cell covers x 32 to 39 and y 16 to 23, which is where the neighbouring pixels checked
  // below come from.
  moveCursor(3, 5);
  writeCharacter(164);  // ñ
  const VideoState s = state();
  EXPECT_EQ(graphicsCell(s, 3, 5), 164);
  EXPECT_EQ(s.pixel(31, 23), 2);  // the cell to the left is untouched
  EXPECT_EQ(s.pixel(40, 24), 2);  // and the one to the right
  EXPECT_EQ(s.cursorColumn, 6);
}

TEST_F(ScreenTest, TextCharacterTakesCurrentColours) {
  // Foreground 20 is 16 + 4, giving the blink bit 0x80 and colour 4. Background 9 modulo 8 is 1,
  // giving 0x10. Together they make 0x94.
  setColors(20, 9, 2);
  writeCharacter('q');
  const VideoState s = state();
  EXPECT_EQ(s.cell(1, 1).character, 'q');
  EXPECT_EQ(s.cell(1, 1).attribute, 0x80 | 0x10 | 4);
  EXPECT_EQ(s.cell(1, 2).attribute, 0x07);  // cells already there keep theirs
}

TEST_F(ScreenTest, ModeSwitchKeepsPictureOnlyClearScreenEmptiesIt) {
  setGraphicsMode();
  drawLine(0, 0, 319, 199);
  moveCursor(10, 10);
  // Asking for the mode that is already set must change neither the picture nor the cursor.
  setGraphicsMode();
  EXPECT_EQ(state().pixel(319, 199), 3);
  EXPECT_EQ(state().cursorRow, 10);
  clearScreen();
  const VideoState s = state();
  EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0),
            VideoState::kWidth * VideoState::kHeight);
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorColumn, 1);
}

TEST_F(ScreenTest, TextClearUsesCurrentColoursAndRestoreGivesAStartScreen) {
  printText("old", false);
  // Makes the current attribute 0x4F, which the clear must use and the later return to the text
  // screen must replace with 0x07.
  setColors(15, 12, 12);
  clearScreen();
  EXPECT_EQ(textRow(state(), 1), std::string(80, ' '));
  EXPECT_EQ(state().cell(25, 80).attribute, 0x4F);
  setGraphicsMode();
  restoreScreenMode(false);
  const VideoState s = state();
  EXPECT_EQ(s.mode, ScreenMode::Text);
  EXPECT_EQ(s.cell(1, 1).attribute, 0x07);
  EXPECT_EQ(s.textAttribute, 0x07);
  EXPECT_EQ(s.cursorRow, 1);
}

// --- Colours --------------------------------------------------------------------------------

struct ColorCase {
  bool graphics;
  // Passed to setColors in this order; an empty one stands for a number left out.
  std::optional<int> a, b, c;
  // Compared for text rows only, as the next two lines are for graphics rows only. The fields of
  // the other screen are never read and are filled with 0 or false.
  std::uint8_t attribute, border;    // text screen
  std::uint8_t background, palette;  // graphics screen
  bool bright;
};

class SetColorsTest : public ScreenTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(SetColorsTest, SetsTheColoursOfTheScreen) {
  const ColorCase& c = GetParam();
  if (c.graphics)
    setGraphicsMode();
  setColors(c.a, c.b, c.c);
  const VideoState s = state();
  if (c.graphics) {
    EXPECT_EQ(s.background, c.background);
    EXPECT_EQ(s.palette, c.palette);
    EXPECT_EQ(s.bright, c.bright);
  } else {
    EXPECT_EQ(s.textAttribute, c.attribute);
    EXPECT_EQ(s.border, c.border);
  }
}

// In text, 31 and 15 give 0x80 + 0x70 + 0x0F = 0xFF. In graphics the low four bits of the first
// number are the background, and bit 3 of it also sets bright: 24 gives 8 and true, 2 gives 2 and
// false. The palette is the low bit of the third number, so 10 gives 0 and 15 gives 1; with the
// third left out, the second decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetColorsTest,
    ::testing::Values(
        // Text: the title's white on red, blinking foregrounds, backgrounds modulo 8.
        ColorCase{false, 15, 12, 12, 0x4F, 12, 0, 0, false},
        ColorCase{false, 31, 15, 15, 0xFF, 15, 0, 0, false},
        ColorCase{false, 16, 0, 0, 0x80, 0, 0, 0, false},
        ColorCase{false, 2, {}, {}, 0x02, 0, 0, 0, false},  // background kept
        ColorCase{false, {}, 3, {}, 0x37, 0, 0, 0, false},  // foreground kept
        // Graphics: the program's four settings, and the palette taken from the third.
        ColorCase{true, 2, 10, 10, 0, 0, 2, 0, false},
        ColorCase{true, 1, 15, 15, 0, 0, 1, 1, false},
        ColorCase{true, 11, 10, 10, 0, 0, 11, 0, true},
        ColorCase{true, 15, 0, 0, 0, 0, 15, 0, true}, ColorCase{true, 2, 1, 0, 0, 0, 2, 0, false},
        ColorCase{true, 2, 0, 1, 0, 0, 2, 1, false}, ColorCase{true, 2, 0, {}, 0, 0, 2, 0, false},
        ColorCase{true, 24, {}, {}, 0, 0, 8, 1, true},  // low four bits; palette kept
        ColorCase{true, 255, 255, 255, 0, 0, 15, 1, true}),
    [](const testing::TestParamInfo<ColorCase>& row) {
      // The screen and the three numbers given, "None" for one left out.
      std::string name = row.param.graphics ? "Graphics" : "Text";
      // Builds names such as Text_2_None_None. GoogleTest needs them unique within the suite, so
      // two rows with the same screen and numbers would clash.
      for (const std::optional<int>& number : {row.param.a, row.param.b, row.param.c})
        name += "_" + (number ? std::to_string(*number) : std::string("None"));
      return name;
    });

// Pixels hold colour numbers from 0 to 3. Changing background or palette changes how those numbers
// are shown, not what is stored.
TEST_F(ScreenTest, GraphicsColourChangeKeepsPixelValues) {
  setGraphicsMode();
  drawLine(0, 5, 319, 5, 2);
  setColors(11, 10, 10);
  EXPECT_EQ(state().pixel(100, 5), 2);
}

// --- Lines and boxes ------------------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Pixel {
  int x, y;
};

struct LineCase {
  const char* name;
  float x1, y1, x2, y2;
  std::optional<int> colour;
  int count;                  // pixels that change from the background value 1
  std::vector<Pixel> pixels;  // some of them, which must hold the drawn value
  // The value stored, which can differ from the colour asked for: 200 is stored as 3, and a colour
  // left out also gives 3.
  std::uint8_t value;
};

class DrawLineTest : public ScreenTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, DrawsTheVisiblePartOfTheLine) {
  const LineCase& c = GetParam();
  setGraphicsMode();
  // The background is 1 so that a line in colour 0 still counts as a change. A case that draws in
  // colour 1 would count no pixels here.
  fillPixels(1);
  drawLine(c.x1, c.y1, c.x2, c.y2, c.colour);
  const VideoState s = state();
  // The count catches stray or missing pixels anywhere on the screen, while the listed pixels pin
  // down where the line runs.
  EXPECT_EQ(std::count_if(s.pixels.begin(), s.pixels.end(), [](std::uint8_t v) { return v != 1; }),
            c.count);
  for (const Pixel& p : c.pixels)
    EXPECT_EQ(s.pixel(p.x, p.y), c.value) << p.x << "," << p.y;
}

// Ends are rounded to whole pixels, ties to even: 0.5 becomes 0, 1.5 and 2.5 both become 2, so
// that line runs from (0,0) to (2,2) in 3 pixels. Clipping keeps the visible part: from y -5 to 5
// leaves y 0 to 5, 6 pixels. A sloping line has one pixel per step of its longer axis, so corner
// to corner gives 320, not 319 + 199. An infinite end runs to the edge, but a NaN in either end
// draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    ::testing::Values(
        LineCase{"PointToItself", 5, 5, 5, 5, {}, 1, {{5, 5}}, 3},
        LineCase{"Horizontal", 15, 20, 10, 20, 2, 6, {{10, 20}, {15, 20}}, 2},
        LineCase{"Vertical", 7, 3, 7, 9, 0, 7, {{7, 3}, {7, 9}}, 0},
        LineCase{"ColourAbove3DrawsAs3", 0, 0, 3, 0, 200, 4, {{3, 0}}, 3},
        LineCase{"EndPointsRoundTiesToEven", 0.5f, 0.5f, 2.5f, 1.5f, {}, 3, {{0, 0}, {2, 2}}, 3},
        LineCase{"RoundsToNearest", 3.6f, 4.4f, 3.6f, 6.5f, {}, 3, {{4, 4}, {4, 6}}, 3},
        LineCase{"Diagonal", 0, 0, 4, 4, {}, 5, {{0, 0}, {2, 2}, {4, 4}}, 3},
        LineCase{"ClippedAtTheTop", 10, -5, 10, 5, {}, 6, {{10, 0}, {10, 5}}, 3},
        LineCase{"ClippedDiagonal", -10, -10, 10, 10, {}, 11, {{0, 0}, {10, 10}}, 3},
        LineCase{"ScreenCorners", 0, 0, 319, 199, {}, 320, {{0, 0}, {319, 199}}, 3},
        LineCase{"WhollyOutside", 400, 400, 500, 500, {}, 0, {}, 3},
        LineCase{"JustOffTheRightEdge", 320, 0, 320, 199, {}, 0, {}, 3},
        LineCase{"HugeY", 10, 0, 10, 32768, {}, 200, {{10, 0}, {10, 199}}, 3},
        LineCase{"HugeNegativeY", 10, -40000, 10, 0, {}, 1, {{10, 0}}, 3},
        LineCase{
            "FarBeyondInBothDirections", -1e30f, 50, 1e30f, 50, {}, 320, {{0, 50}, {319, 50}}, 3},
        LineCase{"ToInfinity", 0, 100, kInf, 100, {}, 320, {{0, 100}, {319, 100}}, 3},
        LineCase{"DownToInfinity", 3, 190, 3, kInf, {}, 10, {{3, 190}, {3, 199}}, 3},
        LineCase{"NaNDrawsNothing", kNaN, 0, 10, 10, {}, 0, {}, 3},
        LineCase{"NaNEndDrawsNothing", 0, 0, 10, kNaN, {}, 0, {}, 3}),
    CaseName{});

// Lines between far-away points cross the screen in at most one pixel per step of the longer
// axis, whatever precision is left for choosing them.
TEST_F(ScreenTest, LinesBetweenExtremePointsStayBounded) {
  setGraphicsMode();
  const float big = std::numeric_limits<float>::max();
  // With these ends, plain float arithmetic breaks down: the distance from -big to big overflows
  // to infinity, and the difference of two equal infinities is NaN.
  const std::vector<std::array<float, 4>> lines = {
      {-big, big, big, -big}, {-big, -big, big, big}, {-kInf, -kInf, kInf, kInf},
      {kInf, 0, -kInf, 1},    {-1e30f, 3, 1e30f, 7},  {kInf, kInf, kInf, kInf}};
  for (const auto& l : lines) {
    // Refilled for each line, so that pixels left by the one before are not counted again.
    fillPixels(1);
    drawLine(l[0], l[1], l[2], l[3]);
    const VideoState s = state();
    EXPECT_LE(std::count(s.pixels.begin(), s.pixels.end(), 3), VideoState::kWidth)
        << l[0] << " " << l[1] << " " << l[2] << " " << l[3];
  }
}

TEST_F(ScreenTest, BoxDrawsFourSidesInColour3) {
  setGraphicsMode();
  fillPixels(1);
  drawBox(20, 15, 10, 10);
  const VideoState s = state();
  // The corners are given in reverse order and span 11 columns and 6 rows. The four corner pixels
  // belong to two sides each, hence the 4 taken off: 30 pixels.
  EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 3), 2 * 11 + 2 * 6 - 4);
  for (Pixel p : {Pixel{10, 10}, Pixel{20, 10}, Pixel{10, 15}, Pixel{20, 15}, Pixel{15, 10},
                  Pixel{15, 15}, Pixel{10, 12}, Pixel{20, 12}}) {
    EXPECT_EQ(s.pixel(p.x, p.y), 3) << p.x << "," << p.y;
  }
  EXPECT_EQ(s.pixel(15, 12), 1);
}

TEST_F(ScreenTest, BoxPartlyOffScreenDrawsTheVisibleSides) {
  setGraphicsMode();
  drawBox(300, 190, 1e9f, 32768);
  const VideoState s = state();
  // Visible are the top side from x 300 to 319, 20 pixels, and the left side from y 190 to 199, 10
  // pixels, which share one corner. The right and bottom sides lie off the screen.
  EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 3), 20 + 10 - 1);
}

// --- Argument errors ------------------------------------------------------------------------

struct ScreenErrorCase {
  const char* name;
  bool graphics;
  // Stored as a function so that the failing call runs inside errorRaisedBy, not while the table
  // is built.
  std::function<void()> call;
  Step step;
};

class ScreenErrorTest : public ScreenTest, public ::testing::WithParamInterface<ScreenErrorCase> {};

// Puts known text and, on the graphics screen, a line in place, makes the failing call, and
// compares the state before and after. An operation that changed something before checking all its
// arguments would fail here.
TEST_P(ScreenErrorTest, EndsWithIllegalFunctionCallBeforeTouchingTheScreen) {
  const ScreenErrorCase& c = GetParam();
  // A report written on the screen would count as a change in the comparison below.
  machine.consoleStdout = false;  // the report goes to the standard output only
  if (c.graphics)
    setGraphicsMode();
  moveCursor(5, 6);
  printText("keep", false);
  // Left out on the text screen, where drawing a line is itself one of the errors tested.
  if (c.graphics)
    drawLine(0, 100, 319, 100, 1);
  const VideoState before = state();
  EXPECT_EQ(errorRaisedBy(c.call), (RunTimeError{ErrorNumber::IllegalFunctionCall, c.step}));
  const VideoState after = state();
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(textRow(after, 5), textRow(before, 5));
  EXPECT_EQ(after.textAttribute, before.textAttribute);
  EXPECT_EQ(after.border, before.border);
  EXPECT_EQ(after.background, before.background);
  EXPECT_EQ(after.palette, before.palette);
  EXPECT_EQ(after.cursorRow, before.cursorRow);
  EXPECT_EQ(after.cursorColumn, before.cursorColumn);
}

// Numbers outside 0 to 255 fail on either screen. The text screen has tighter limits for colours:
// 31 for the foreground, 15 for background and border, and at least one number given. The column
// limit follows the screen, so 41 fails only on graphics and 81 is the first to fail on text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenErrorTest,
    ::testing::Values(
        ScreenErrorCase{"ColorsAbove255", true, [] { setColors(256); }, Step::SetColors},
        ScreenErrorCase{"ColorsNegative", true, [] { setColors(1, -1); }, Step::SetColors},
        ScreenErrorCase{"ColorsThirdAbove255", true, [] { setColors(1, 1, 300); }, Step::SetColors},
        ScreenErrorCase{"TextColorsWithNoNumber", false, [] { setColors({}); }, Step::SetColors},
        ScreenErrorCase{"TextForegroundAbove31", false, [] { setColors(32, 1, 1); },
                        Step::SetColors},
        ScreenErrorCase{"TextBackgroundAbove15", false, [] { setColors(1, 16); }, Step::SetColors},
        ScreenErrorCase{"TextBorderAbove15", false, [] { setColors(1, 1, 16); }, Step::SetColors},
        ScreenErrorCase{"TextColorsAbove255", false, [] { setColors(1, 256); }, Step::SetColors},
        ScreenErrorCase{"CursorRow0", false, [] { moveCursor(0, 1); }, Step::MoveCursor},
        ScreenErrorCase{"CursorRow26", false, [] { moveCursor(26, 1); }, Step::MoveCursor},
        ScreenErrorCase{"CursorColumn0", false, [] { moveCursor(1, 0); }, Step::MoveCursor},
        ScreenErrorCase{"CursorColumn81", false, [] { moveCursor(1, 81); }, Step::MoveCursor},
        ScreenErrorCase{"CursorColumn41OnGraphics", true, [] { moveCursor(1, 41); },
                        Step::MoveCursor},
        ScreenErrorCase{"CursorAbove255", false, [] { moveCursor(256, 1); }, Step::MoveCursor},
        ScreenErrorCase{"CursorNegative", true, [] { moveCursor(1, -1); }, Step::MoveCursor},
        ScreenErrorCase{"LineOnText", false, [] { drawLine(0, 0, 1, 1); }, Step::DrawLine},
        ScreenErrorCase{"LineColourAbove255", true, [] { drawLine(0, 0, 9, 0, 256); },
                        Step::DrawLine},
        ScreenErrorCase{"LineColourNegative", true, [] { drawLine(0, 0, 9, 0, -1); },
                        Step::DrawLine},
        ScreenErrorCase{"BoxOnText", false, [] { drawBox(0, 0, 1, 1); }, Step::DrawBox}),
    CaseName{});

TEST_F(ScreenTest, LimitsThatAreStillAccepted) {
  // Has to run before the switch to graphics, where column 80 would be an error. These are the
  // largest values just inside the limits of the error cases above.
  moveCursor(25, 80);
  setColors(31, 15, 15);
  setGraphicsMode();
  moveCursor(25, 40);
  setColors(255, 255, 255);
  drawLine(0, 0, 0, 0, 255);
  EXPECT_EQ(state().cursorColumn, 40);
  EXPECT_EQ(state().pixel(0, 0), 3);
}

// A waiting program may rest only while nothing on the screen changes: redrawing pixels with
// the values they hold is no change, a new value is.
TEST(ScreenChangeTest, RedrawingTheSamePixelsIsNoChange) {
  // This test does not use the fixture, so it makes its own machine, before the first screen
  // operation.
  FakeMachine fake;
  setGraphicsMode();
  drawLine(20, 100, 21, 100, 2);
  // Taken after the first drawing, so the mode switch and the two new pixels are already counted.
  const std::uint64_t drawn = videoChanges();
  drawLine(20, 100, 21, 100, 2);
  // The same two pixels drawn from the other end, and then a line wholly off the screen: neither
  // alters a stored value.
  drawLine(21, 100, 20, 100, 2);
  drawLine(500, 500, 600, 600, 2);
  EXPECT_EQ(videoChanges(), drawn);
  // Pixel 21 already holds 2; pixel 22 alone is new, and that is enough to count as a change.
  drawLine(22, 100, 21, 100, 2);
  EXPECT_GT(videoChanges(), drawn);
}

}  // namespace
}  // namespace keldrav
