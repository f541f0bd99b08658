// SPDX-License-Identifier: GPL-2.0-or-later
// The program's cycle end to end: the title, the menu and its answers, and every way the
// program ends, through the real binary with key scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

// The width counts bytes, not screen columns, so a row holding one two-byte UTF-8 letter needs 81
// to fill 80 columns. The text must not be longer than the width: the subtraction is unsigned and
// would wrap to a huge count.
std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST(TitleTest, ShowsTheTitleInWhiteOnRedAndWaitsForAKey) {
  // The script runs out while the title waits for its key, and that counts as a normal end with
  // status 0.
  const RunResult run = runKeldrav({.script = "snap title"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Snapshot title = run.snapshot("title");
  EXPECT_EQ(title.mode, "text");
  EXPECT_EQ(title.border, 12);
  EXPECT_EQ(title.cursorRow, 23);
  EXPECT_EQ(title.cursorColumn, 1);
  // The rows are read by index below, so the test stops here if the count is wrong. Indexes start
  // at 0 and screen rows at 1: chars[9] is row 10.
  ASSERT_EQ(title.chars.size(), 25u);
  const std::string blank(80, ' ');
  for (int row : {1, 9, 11, 15, 16, 18, 19, 23, 24, 25})
    EXPECT_EQ(title.chars[row - 1], blank);
  // The literal is split because a hex escape takes in the hex digits that follow it, and the "a"
  // of "ales" is one. The text is 24 + 15 + 2 + 4 = 45 bytes but 44 columns, so 36 blanks fill the
  // row and make 81 bytes.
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
  // A cell's attribute is two hex digits, 4 for the red background and F for the bright white
  // letter, so a row of 80 cells is 160 characters.
  std::string whiteOnRed;
  for (int column = 0; column < 80; ++column)
    whiteOnRed += "4F";
  // Without this count, an empty attrs would pass the loop below with nothing compared.
  ASSERT_EQ(title.attrs.size(), 25u);
  for (const std::string& row : title.attrs)
    EXPECT_EQ(row, whiteOnRed);
  EXPECT_TRUE(run.out.empty());
}

// One run shows both keys: after Ctrl-Break the text screen must still stand, and Ctrl-C must then
// serve as the awaited key and lead on to the graphics screen.
TEST(TitleTest, CtrlBreakDoesNotEndTheWaitButCtrlCDoes) {
  const RunResult run =
      runKeldrav({.script = "Ctrl-Break wait 2 snap still Ctrl-C wait 2 snap pen"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.snapshot("still").mode, "text");
  EXPECT_EQ(run.snapshot("pen").mode, "graphics");
}

TEST(MenuTest, ShowsItsFourLinesAndTheAnswerPromptOnRowTen) {
  // The snapshot is taken with the prompt open. The "s" then ends the run with status 0, since a
  // script that runs out during an answer ends with status 62.
  const RunResult run = runKeldrav({.script = kToMenu + "snap menu \"s\" Enter"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Snapshot menu = run.snapshot("menu");
  EXPECT_EQ(menu.mode, "graphics");
  EXPECT_EQ(menu.background, 15);
  EXPECT_EQ(menu.bright, 1);
  EXPECT_EQ(menu.palette, 0);
  EXPECT_EQ(menu.graphicsRow(3), std::string(40, ' '));
  // Here the letter is the single byte A4 of code page 437, not UTF-8 as on the title, so 40 is
  // both the bytes and the columns of a row.
  EXPECT_EQ(menu.graphicsRow(4), padded("(D)ibujar otra se\xA4"
                                        "al  ",
                                        40));
  EXPECT_EQ(menu.graphicsRow(5), padded("(G)rabar", 40));
  EXPECT_EQ(menu.graphicsRow(6), padded("(C)argar", 40));
  EXPECT_EQ(menu.graphicsRow(7), padded("(S)alir", 40));
  EXPECT_EQ(menu.graphicsRow(8), std::string(40, ' '));
  EXPECT_EQ(menu.graphicsRow(9), std::string(40, ' '));
  // The prompt's "? " takes columns 1 and 2, so the answer starts in column 3.
  EXPECT_EQ(menu.cursorRow, 10);
  EXPECT_EQ(menu.cursorColumn, 3);
}

TEST(MenuTest, AnswersThatSelectNothingAskAgainOnTheNextRow) {
  // The empty answer, "x", "dd", "Dibujar" and "d,x" fill rows 10 to 14. The one with a comma also
  // brings a blank row 15 and "Redo from start" on row 16. Esc wipes the quoted s that was typed
  // but not entered, so row 17 shows just "? q" and row 18 holds the open prompt.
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
  // This is compared with the first 28 characters of graphics row 1, the full length of the prompt
  // text, and not with the snapshot's mode.
  const char* expectedMode;  // the screen the answer leads to, or "" for the end
};

class MenuChoiceRunTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(MenuChoiceRunTest, LeadsToItsStage) {
  // The answer is pasted between the quotes of a key script, so a quote that is itself to be typed
  // must reach the script with a backslash before it.
  const RunResult run =
      runKeldrav({.script = kToMenu + "\"" + GetParam().answer + "\" Enter wait 2 snap after"});
  EXPECT_EQ(run.status, 0) << run.out;
  // An answer that ends the program leaves no later screen to look at, so its snapshot is not
  // asked for.
  if (GetParam().expectedMode[0] != '\0') {
    const Snapshot after = run.snapshot("after");
    EXPECT_EQ(after.graphicsRow(1).substr(0, 28), GetParam().expectedMode);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, MenuChoiceRunTest,
                         testing::Values(ChoiceCase{"d", "presionar <esc>para terminar"},
                                         ChoiceCase{" D ", "presionar <esc>para terminar"},
                                         ChoiceCase{"\\\"d\\\"", "presionar <esc>para terminar"},
                                         ChoiceCase{"S", ""}, ChoiceCase{"s", ""}),
                         [](const testing::TestParamInfo<ChoiceCase>& row) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name and wants each name unique, so the raw answers with their blanks
                           // and quotes cannot serve.
                           return nameOfText(row.param.answer);
                         });

TEST(ProgramEndTest, TheExitAnswerRestoresTheTextScreenWithStatusZero) {
  const RunResult run = runKeldrav({.script = kToMenu + "\"s\" Enter"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(ProgramEndTest, AScriptEndingInAnAnswerIsInputPastEndOfFile) {
  // The answer lacks its Enter, so the program is still reading the line when the keys run out.
  // The same letter with Enter would open the drawing screen.
  const RunResult run = runKeldrav({.script = kToMenu + "\"d\""});
  EXPECT_EQ(run.status, 62);
  EXPECT_EQ(run.out, "\r\nInput past end of file in module KELDRAV  at address 0F6B:0210\r\n");
}

TEST(ProgramEndTest, CtrlCInAnAnswerIsABreak) {
  // The "s" Enter after Ctrl-C would end the run with status 0 if the break were merely to clear
  // the answer, so 130 shows that the break itself ended it.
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
  // The break mark follows the typed letters on the same row, and the "q" sent after the break
  // does not show.
  EXPECT_EQ(prompt.graphicsRow(10), padded("? ab*Break*", 40));
  EXPECT_EQ(prompt.graphicsRow(11), padded("Hit any key to return to system", 40));
}

// Started from the desktop, standard output is the console wherever the launcher sends it (here
// a pipe, as to the session's log): a name that is not on the drive, or a text file opened from
// the file manager that holds no signal, leaves its report on the screen under the prompt that
// waits for a key, and nothing in the pipe.
TEST(ProgramEndTest, StartedFromTheDesktopTheReportStaysOnTheScreen) {
  // The run gets this directory as HOME and three empty XDG variables, so the result does not hang
  // on the settings of whoever runs the test.
  const std::string home = freshDirectory("home");
  const std::string folder = freshDirectory("signals");
  // Two lines give far fewer values than the 299 numbers of a saved signal, so the load runs out
  // of data, with status 62.
  writeFile(folder + "/LIST.TXT", "milk\neggs\n");
  const struct {
    const char* what;
    std::string script;
    std::vector<std::string> arguments;
    int status;
    // The report wraps at 40 columns, wherever that falls: "File not found" is 14 characters, " in
    // module KELDRAV" 18 and "  at add" 8, so "ress" starts the next row.
    std::vector<std::string> report;  // the screen's rows from row 8
  } cases[] = {
      {"a name not on the drive",
       kToMenu + "\"c\" Enter \"prueva\" Enter wait 1 snap report",
       {"--desktop"},
       53,
       {"File not found in module KELDRAV  at add", "ress 0F6B:04E9"}},
      {"a text file opened",
       "wait 1 snap report",
       {"--desktop", folder + "/LIST.TXT"},
       62,
       {"Input past end of file in module KELDRAV", "  at address 0F6B:04FC"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const RunResult run =
        runKeldrav({.script = test.script,
                    .arguments = test.arguments,
                    .environment = {"HOME=" + home,
                                    "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR=", "XDG_PICTURES_DIR="},
                    .outputPipe = true});
    EXPECT_EQ(run.status, test.status) << run.err;
    EXPECT_EQ(run.out, "");
    const Snapshot report = run.snapshot("report");
    EXPECT_EQ(report.graphicsRow(8), padded(test.report[0], 40));
    EXPECT_EQ(report.graphicsRow(9), padded(test.report[1], 40));
    EXPECT_EQ(report.graphicsRow(11), padded("Hit any key to return to system", 40));
  }
}

TEST(RedirectedInputTest, KeysComeFromStandardInputAndItsEndEndsThePoll) {
  // The x leaves the title, 6 goes to the pen, and the two Esc leave the pen and the player. At
  // the menu x is refused and s ends the run.
  const RunResult run =
      runKeldrav({.input = Input::Text, .stdinText = std::string("x6\x1b\x1b") + "x\rs\r"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Input that ends while the pen is polling for keys is a normal end, unlike input that ends
  // within an answer, as in the next run.
  const RunResult polled = runKeldrav({.input = Input::Text, .stdinText = "x66"});
  EXPECT_EQ(polled.status, 0);
  const RunResult answered =
      runKeldrav({.input = Input::Text, .stdinText = std::string("x\x1b\x1b") + "d"});
  EXPECT_EQ(answered.status, 62);
  EXPECT_EQ(answered.out, "\r\nInput past end of file in module KELDRAV  at address 0F6B:0210\r\n");
}

TEST(HostOptionsTest, BadOptionsAndScriptsEndWithStatusTwo) {
  // Each of these runs has a single thing wrong with it, an option, a script word or an option's
  // value, so the status 2 can be put down to that.
  EXPECT_EQ(runKeldrav({.script = "Esc", .arguments = {"--bogus"}}).status, 2);
  EXPECT_EQ(runKeldrav({.script = "Bogus"}).status, 2);
  EXPECT_EQ(runKeldrav({.script = "Esc", .arguments = {"--rate=fast"}}).status, 2);
  const RunResult help = runKeldrav({.script = "", .arguments = {"--help"}});
  EXPECT_EQ(help.status, 0);
  for (const char* named :
       {"--video=window|none", "--volume", "--screenshots", "Alt+Enter", "PrtSc", "F12"}) {
    EXPECT_NE(help.out.find(named), std::string::npos) << named;
  }
  // Values also come as the next argument; a flag given a value is refused.
  EXPECT_EQ(runKeldrav({.script = kToMenu + "\"s\" Enter",
                        .arguments = {"--scale", "2", "--volume", "10"}})
                .status,
            0);
  EXPECT_EQ(runKeldrav({.script = "", .arguments = {"--help=x"}}).status, 2);
}

// A directory or script that is not there is found before anything starts: one line, status 2,
// and no record file made.
TEST(HostOptionsTest, MissingPathsAreOneLineAndStatusTwoBeforeAnythingStarts) {
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--drive", "no-such-dir"}, "keldrav: --drive: no-such-dir: no such directory\n"},
      {{"--snapshots=no-such-dir"}, "keldrav: --snapshots: no-such-dir: no such directory\n"},
      {{"--screenshots=keys.txt"}, "keldrav: --screenshots: keys.txt is not a directory\n"},
      {{"--keys=no-such.keys"}, "keldrav: cannot read the key script no-such.keys\n"},
  };
  for (const auto& [arguments, line] : cases) {
    SCOPED_TRACE(line);
    // A record file is asked for in every case, so its absence afterwards shows that the bad path
    // was found before the file was made.
    std::vector<std::string> all = arguments;
    all.push_back("--record=take.raw");
    const RunResult run = runKeldrav({.script = "Esc", .arguments = all});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, line);
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/take.raw"));
  }
}

// A sound card that is not there: keldrav's one line, none of the sound library's own.
TEST(HostOptionsTest, AMissingSoundCardIsOneLine) {
  // The empty value counts as unset and leaves the choice of driver to the sound library, so both
  // a named and an unnamed driver are tried.
  for (const char* driver : {"alsa", ""}) {
    SCOPED_TRACE(driver);
    const RunResult run =
        runKeldrav({.script = "Esc",
                    .arguments = {"--audio"},
                    .environment = {std::string("SDL_AUDIODRIVER=") + driver, "AUDIODEV=hw:99"}});
    // The skip returns from the whole test, so a card that answers for the first driver leaves the
    // second untried.
    if (run.status == 0)
      GTEST_SKIP() << "a sound card answers here";
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.err.starts_with("keldrav: --audio: cannot ")) << run.err;
    // The first newline must also be the last character, which means exactly one line. Empty
    // output would pass this comparison, as npos equals 0 - 1 in unsigned arithmetic, but the
    // prefix check above fails on it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace keldrav::e2e
