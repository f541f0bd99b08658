// SPDX-License-Identifier: GPL-2.0-or-later
// A display that goes away while the window shows on it. The X library's own answer ends the
// process at once, with a line of its own and status 1, before the run can end in order; the
// watch notes the loss instead, and the window ends the run.
#pragma once

#include <string>

struct SDL_Window;

namespace keldrav {

// Watches the display of the window for its loss, from now on; on displays other than X
// nothing is watched.
void watchDisplay(SDL_Window* window);

// Whether the display has gone away: nothing more can be shown, and the run is to end.
bool displayLost();

// The line that says so.
std::string displayLostLine();

}  // namespace keldrav
