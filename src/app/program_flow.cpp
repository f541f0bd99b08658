// SPDX-License-Identifier: GPL-2.0-or-later
// The title, the menu and the cycle of stages.
#include "app/program_flow.h"

#include <array>
#include <string_view>

#include "app/fatal_report.h"
#include "app/program_title.h"
#include "base/float_environment.h"
#include "base/program_end.h"
#include "console/key_poll.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "editor/pen.h"
#include "editor/plot_frame.h"
#include "pc/machine.h"
#include "pc/system_output.h"
#include "pc/video_memory.h"
#include "playback/port_player.h"
#include "signal/sample_buffer.h"
#include "storage/file_channel.h"
#include "storage/save_load_screens.h"

namespace keldrav {

// Runs the program as a small state machine and turns each way it can end into an exit status. The
// title leads to drawing, drawing to playing, and playing to the menu, whose answer picks the next
// stage. The sample buffer and the file name live in runProgram and are handed to the stages by
// reference, so they outlast each stage. programMain wraps this cycle, catches what is thrown out
// of it, and then does the closing steps in a fixed order.
void runTitle(std::string& titleKey) {
  setColors(15, 12, 12);
  clearScreen();
  moveCursor(10, 25);
  printText(kProgramTitle, true);
  for (int blankLine = 0; blankLine < 4; ++blankLine)
    printText("", true);
  moveCursor(17, 25);
  printText("Tarvinell - 1993", true);
  moveCursor(20, 10);
  // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
  // and the "a" of "al" would become part of it.
  printText(
      "Usar el teclado numerico para dibujar la se\xA4"
      "al.",
      true);
  printText("              <Num Lock> debe estar activada.", true);
  printText("             presionar cualquier tecla para continuar...", true);
  // pollKey does not wait and gives an empty text while no key is there, so this loop does the
  // waiting. An extended key also ends it, since its text is two characters long.
  while (titleKey.empty())
    titleKey = pollKey();
}

// The whole answer must match, so "dd", "d " or an empty line gives nothing and runMenu asks
// again.
std::optional<MenuChoice> menuChoiceOf(const std::string& answer) {
  struct Entry {
    std::string_view text;
    MenuChoice choice;
  };
  static constexpr std::array kAnswers{
      Entry{"D", MenuChoice::Draw}, Entry{"d", MenuChoice::Draw}, Entry{"g", MenuChoice::Save},
      Entry{"G", MenuChoice::Save}, Entry{"S", MenuChoice::Exit}, Entry{"s", MenuChoice::Exit},
      Entry{"c", MenuChoice::Load}, Entry{"C", MenuChoice::Load},
  };
  for (const Entry& entry : kAnswers) {
    if (answer == entry.text)
      return entry.choice;
  }
  return std::nullopt;
}

MenuChoice runMenu(std::string& menuAnswer) {
  setColors(15, 0, 0);
  clearScreen();
  for (int blankLine = 0; blankLine < 3; ++blankLine)
    printText("", true);
  printText(
      "(D)ibujar otra se\xA4"
      "al  ",
      true);
  printText("(G)rabar", true);
  printText("(C)argar", true);
  printText("(S)alir", true);
  for (int blankLine = 0; blankLine < 2; ++blankLine)
    printText("", true);
  for (;;) {
    menuAnswer = readLine("", Step::MenuAnswer);
    if (const std::optional<MenuChoice> choice = menuChoiceOf(menuAnswer))
      return *choice;
  }
}

void runProgram() {
  SampleBuffer buffer;
  std::string titleKey;
  std::string menuAnswer;
  std::string fileName;
  Stage stage = Stage::Title;
  while (stage != Stage::Ended) {
    switch (stage) {
      case Stage::Title:
        runTitle(titleKey);
        stage = Stage::Drawing;
        break;
      case Stage::Drawing:
        drawPlotFrame();
        runPen(buffer);
        stage = Stage::Playing;
        break;
      case Stage::Playing:
        playSignal(buffer);
        stage = Stage::Menu;
        break;
      case Stage::Menu:
        switch (runMenu(menuAnswer)) {
          case MenuChoice::Draw:
            stage = Stage::Drawing;
            break;
          case MenuChoice::Save:
            stage = Stage::Saving;
            break;
          case MenuChoice::Load:
            stage = Stage::Loading;
            break;
          case MenuChoice::Exit:
            stage = Stage::Ended;
            break;
        }
        // The breaks above leave only the inner switch; this one keeps the menu stage from running
        // on into saving.
        break;
      case Stage::Saving:
        saveSignal(buffer, fileName);
        stage = Stage::Drawing;
        break;
      // A loaded signal is played at once without passing through the pen, whereas saving goes
      // back to drawing.
      case Stage::Loading:
        loadSignal(buffer, fileName);
        stage = Stage::Playing;
        break;
      case Stage::Ended:
        break;
    }
  }
}

namespace {

// "Hit any key to return to system": keys typed before the failure do not answer it.
void showClosingPrompt() {
  writeSystemText("\r\n");
  writeSystemText("Hit any key to return to system");
  Machine& keyboard = machine();
  keyboard.discardKeys();
  KeyState state = keyboard.checkKey();
  // Ends on a waiting key, but also at the end of input or on shutdown, when there is no key to
  // take.
  while (state == KeyState::Empty)
    state = keyboard.checkKey();
  if (state == KeyState::Waiting)
    keyboard.takeKey();
  writeSystemText("\r\n");
}

}  // namespace

int programMain() {
  setFloatEnvironment();
  // Read before runProgram can change the mode, because the last step needs the mode the program
  // started in.
  const bool startedInGraphics = copyVideoState().mode == ScreenMode::Graphics;
  // Stays at status 0 without a prompt when runProgram returns normally on the exit answer.
  ProgramEnd end;
  try {
    runProgram();
  } catch (const ProgramEnd& thrown) {
    end = thrown;
  } catch (const RunTimeError& error) {
    writeFatalReport(error);
    // The error number becomes the exit status, so an overflow ends with 6.
    end = {static_cast<int>(error.number), true};
  }
  closeAllFiles();
  if (end.closingPrompt && machine().stdinIsConsole() && machine().stdoutIsConsole()) {
    showClosingPrompt();
  }
  restoreScreenMode(startedInGraphics);
  return end.status;
}

}  // namespace keldrav
