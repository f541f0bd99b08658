// The program's cycle end to end: the title, the menu and its answers, and every way the
// program ends, through the real binary with key scripts.
#include <gtest/gtest.h>

#include <string>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST(TitleTest, ShowsTheTitleInWhiteOnRedAndWaitsForAKey) {
  const RunResult run = runKeldrav({.script = "snap title"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Snapshot title = run.snapshot("title");
  EXPECT_EQ(title.mode, "text");
  EXPECT_EQ(title.border, 12);
  EXPECT_EQ(title.cursorRow, 23);
  EXPECT_EQ(title.cursorColumn, 1);
  ASSERT_EQ(title.chars.size(), 25u);
  const std::string blank(80, ' ');
  for (int row : {1, 9, 11, 15, 16, 18, 19, 23, 24, 25})
    EXPECT_EQ(title.chars[row - 1], blank);
  EXPECT_EQ(title.chars[9], padded(std::string(24, ' ') + "Generador de se\xC3\xB1"
                                                          "ales",
                                   81));
  EXPECT_EQ(title.chars[16], padded(std::string(24, ' ') + "Tarvinell - 1993", 80));
  EXPECT_EQ(title.chars[19],
            padded(std::string(9, ' ') + "Usar el teclado numerico para dibujar la se\xC3\xB1"
                                         "al.",
                   81));
  EXPECT_EQ(title.chars[20], padded("              <Num Lock> debe estar activada.", 80));
  EXPECT_EQ(title.chars[21],
            padded("             presionar cualquier tecla para continuar...", 80));
  std::string whiteOnRed;
  for (int column = 0; column < 80; ++column)
    whiteOnRed += "4F";
  ASSERT_EQ(title.attrs.size(), 25u);
  for (const std::string& row : title.attrs)
    EXPECT_EQ(row, whiteOnRed);
  EXPECT_TRUE(run.out.empty());
}

TEST(TitleTest, CtrlBreakDoesNotEndTheWaitButCtrlCDoes) {
  const RunResult run =
      runKeldrav({.script = "Ctrl-Break wait 2 snap still Ctrl-C wait 2 snap pen"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.snapshot("still").mode, "text");
  EXPECT_EQ(run.snapshot("pen").mode, "graphics");
}

TEST(MenuTest, ShowsItsFourLinesAndTheAnswerPromptOnRowTen) {
  const RunResult run = runKeldrav({.script = kToMenu + "snap menu \"s\" Enter"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Snapshot menu = run.snapshot("menu");
  EXPECT_EQ(menu.mode, "graphics");
  EXPECT_EQ(menu.background, 15);
  EXPECT_EQ(menu.bright, 1);
  EXPECT_EQ(menu.palette, 0);
  EXPECT_EQ(menu.graphicsRow(3), std::string(40, ' '));
  EXPECT_EQ(menu.graphicsRow(4), padded("(D)ibujar otra se\xA4"
                                        "al  ",
                                        40));
  EXPECT_EQ(menu.graphicsRow(5), padded("(G)rabar", 40));
  EXPECT_EQ(menu.graphicsRow(6), padded("(C)argar", 40));
  EXPECT_EQ(menu.graphicsRow(7), padded("(S)alir", 40));
  EXPECT_EQ(menu.graphicsRow(8), std::string(40, ' '));
  EXPECT_EQ(menu.graphicsRow(9), std::string(40, ' '));
  EXPECT_EQ(menu.cursorRow, 10);
  EXPECT_EQ(menu.cursorColumn, 3);
}

TEST(MenuTest, AnswersThatSelectNothingAskAgainOnTheNextRow) {
  const RunResult run = runKeldrav(
      {.script = kToMenu + "Enter \"x\" Enter \"dd\" Enter \"Dibujar\" Enter \"d,x\" Enter "
                           "\"  \\\"s\\\"\" Esc \"q\" Enter wait 1 snap answers \"s\" Enter"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Snapshot menu = run.snapshot("answers");
  // The last row's answer cell shows the cursor mark: an inverted blank, the full block.
  const std::string rows[] = {"?",   "? x",   "? dd", "? Dibujar", "? d,x", "", "Redo from start",
                              "? q", "? \xDB"};
  for (int index = 0; index < 9; ++index) {
    EXPECT_EQ(menu.graphicsRow(10 + index), padded(rows[index], 40)) << "row " << 10 + index;
  }
}

struct ChoiceCase {
  const char* answer;
  const char* expectedMode;  // the screen the answer leads to, or "" for the end
};

class MenuChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(MenuChoiceTest, LeadsToItsStage) {
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"" + GetParam().answer + "\" Enter wait 2 snap after"});
  EXPECT_EQ(run.status, 0) << run.out;
  if (GetParam().expectedMode[0] != '\0') {
    const Snapshot after = run.snapshot("after");
    EXPECT_EQ(after.graphicsRow(1).substr(0, 28), GetParam().expectedMode);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, MenuChoiceTest,
                         testing::Values(ChoiceCase{"d", "presionar <esc>para terminar"},
                                         ChoiceCase{" D ", "presionar <esc>para terminar"},
                                         ChoiceCase{"\\\"d\\\"", "presionar <esc>para terminar"},
                                         ChoiceCase{"S", ""}, ChoiceCase{"s", ""}),
                         [](const testing::TestParamInfo<ChoiceCase>& row) {
                           return nameOfText(row.param.answer);
                         });

TEST(ProgramEndTest, TheExitAnswerRestoresTheTextScreenWithStatusZero) {
  const RunResult run = runKeldrav({.script = kToMenu + "\"s\" Enter"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(ProgramEndTest, AScriptEndingInAnAnswerIsInputPastEndOfFile) {
  const RunResult run = runKeldrav({.script = kToMenu + "\"d\""});
  EXPECT_EQ(run.status, 62);
  EXPECT_EQ(run.out, "\r\nInput past end of file in module KELDRAV  at address 0F6B:0210\r\n");
}

TEST(ProgramEndTest, CtrlCInAnAnswerIsABreak) {
  const RunResult run = runKeldrav({.script = kToMenu + "\"ab\" Ctrl-C \"s\" Enter"});
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.out, "*Break*");
}

TEST(ProgramEndTest, OnTheConsoleTheReportIsOnTheScreenAndTheClosingPromptWaits) {
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"ab\" Ctrl-Break \"q\" wait 1 snap prompt",
                  .arguments = {"--stdout-console"}});
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("*Break*\r\nHit any key to return to system"), std::string::npos)
      << run.err;
  const Snapshot prompt = run.snapshot("prompt");
  EXPECT_EQ(prompt.graphicsRow(10), padded("? ab*Break*", 40));
  EXPECT_EQ(prompt.graphicsRow(11), padded("Hit any key to return to system", 40));
}

TEST(RedirectedInputTest, KeysComeFromStandardInputAndItsEndEndsThePoll) {
  const RunResult run =
      runKeldrav({.input = Input::Text, .stdinText = std::string("x6\x1b\x1b") + "x\rs\r"});
  EXPECT_EQ(run.status, 0) << run.err;
  const RunResult polled = runKeldrav({.input = Input::Text, .stdinText = "x66"});
  EXPECT_EQ(polled.status, 0);
  const RunResult answered =
      runKeldrav({.input = Input::Text, .stdinText = std::string("x\x1b\x1b") + "d"});
  EXPECT_EQ(answered.status, 62);
  EXPECT_EQ(answered.out, "\r\nInput past end of file in module KELDRAV  at address 0F6B:0210\r\n");
}

TEST(HostOptionsTest, BadOptionsAndScriptsEndWithStatusTwo) {
  EXPECT_EQ(runKeldrav({.script = "Esc", .arguments = {"--bogus"}}).status, 2);
  EXPECT_EQ(runKeldrav({.script = "Bogus"}).status, 2);
  EXPECT_EQ(runKeldrav({.script = "Esc", .arguments = {"--rate=fast"}}).status, 2);
  const RunResult help = runKeldrav({.script = "", .arguments = {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--video=window|none"), std::string::npos);
}

}  // namespace
}  // namespace keldrav::e2e
