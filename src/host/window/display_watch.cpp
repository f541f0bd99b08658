// SPDX-License-Identifier: GPL-2.0-or-later
// The watch for a lost X display: an I/O error handler that notes the loss and writes nothing,
// and the display's exit handler, which lets the failed call return so that the window can end
// the run. A library without exit handlers ends the process in its I/O error handler; the
// watch then ends it itself, with keldrav's own line and status.
#include "host/window/display_watch.h"

#include <SDL.h>

#include <atomic>
#include <string>

#ifdef KELDRAV_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "host/process/start_result.h"
#endif

namespace keldrav {

namespace {

std::atomic<bool> lost{false};

#ifdef KELDRAV_WITH_X11
extern "C" int onDisplayError(Display* /*display*/) {
  lost = true;
  // A wait for the window's events would never end: a lost display keeps them coming to
  // nothing. An event of keldrav's own ends it.
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
#ifndef KELDRAV_X11_IO_ERROR_EXIT
  // Nothing may return from here: the library would end the process with its own line.
  const std::string line = "keldrav: " + displayLostLine() + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(StartError::kDevice);
#endif
  return 0;
}

#ifdef KELDRAV_X11_IO_ERROR_EXIT
extern "C" void goOnWithoutDisplay(Display* /*display*/, void* /*data*/) {}
#endif
#endif

}  // namespace

void watchDisplay(SDL_Window* window) {
#ifdef KELDRAV_WITH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return;
  XSetIOErrorHandler(onDisplayError);
#ifdef KELDRAV_X11_IO_ERROR_EXIT
  XSetIOErrorExitHandler(info.info.x11.display, goOnWithoutDisplay, nullptr);
#endif
#else
  (void)window;
#endif
}

bool displayLost() {
  return lost.load();
}

std::string displayLostLine() {
  const char* display = SDL_getenv("DISPLAY");
  return std::string("the window's display") +
         (display != nullptr ? std::string(" (DISPLAY=") + display + ")" : std::string()) +
         " went away; the run ended with it";
}

}  // namespace keldrav
