// SPDX-License-Identifier: GPL-2.0-or-later
// A display that goes away while the window shows on it. The X library's own answer ends the
// process at once, with a line of its own and status 1, before the run can end in order; the
// watch notes the loss instead, and the window ends the run.
#pragma once

#include <string>

struct SDL_Window;

namespace keldrav {

// Watches the X display of the window for its loss, from now on; on other displays nothing
// is watched. Called on the window's thread, which is then the only one to use the display.
void watchDisplay(SDL_Window* window);

// The descriptor of the watched display's connection, readable when it has something for the
// window (or has gone); -1 when no display is watched.
int watchedDisplayConnection();

// Whether the watched display's events are already read and queued, so that a wait on its
// connection would not see them.
bool displayEventsQueued();

// Whether the display has gone away: nothing more can be shown, and the run is to end.
bool displayLost();

// The line that says so.
std::string displayLostLine();

}  // namespace keldrav
