// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a window manager carries out fullscreen requests. On an X display without one
// (a bare X server, a kiosk, a test display) nobody answers SDL's request, yet SDL then takes
// the window for the size of the display: the picture comes out cropped.
#pragma once

struct SDL_Window;

namespace keldrav {

// False only on an X display where no window manager has announced itself.
bool windowManagerAnswers(SDL_Window* window);

}  // namespace keldrav
