// SPDX-License-Identifier: GPL-2.0-or-later
// The message box of a start-up problem.
#include "host/window/problem_box.h"

#include <SDL.h>

namespace keldrav {

void showProblemBox(const std::string& line) {
  // SDL shows a simple message box before anything of it is started; where no display answers
  // (or X has no fonts for it) the call fails at once, and standard error has the line anyway.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "keldrav", line.c_str(), nullptr);
}

}  // namespace keldrav
