// SPDX-License-Identifier: GPL-2.0-or-later
// The watch for a lost X display: an I/O error handler that notes the loss and writes nothing,
// and the window's connection's exit handler, which lets the failed call return so that the
// window can end the run. The library takes a connection's exit handler before it calls the
// I/O error handler, so only the window's own connection, known beforehand, can go on; the
// window's wait never wakes through the video system's other connection to the display. A
// library without exit handlers, or a loss found elsewhere, ends the process in the handler,
// with keldrav's own line and status. A request about a window that went away is ignored.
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
std::atomic<Display*> watched{nullptr};

extern "C" int onDisplayError(Display* display) {
  lost = true;
#ifdef KELDRAV_X11_IO_ERROR_EXIT
  if (display == watched.load())
    return 0;  // its exit handler lets the call return
#else
  (void)display;
#endif
  // Nothing may return from here: the library would end the process with its own line.
  const std::string line = "keldrav: " + displayLostLine() + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(StartError::kDevice);
}

using ProtocolErrorHandler = int (*)(Display*, XErrorEvent*);
std::atomic<ProtocolErrorHandler> previousProtocolHandler{nullptr};

// A window that went away between a request and its answer (the window's own, torn down at the
// end, or another client's) is no reason to end the run: the library's default handler would
// end the process with status 1. Every other error goes to the handler that was there before.
extern "C" int onProtocolError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow)
    return 0;
  const ProtocolErrorHandler previous = previousProtocolHandler.load();
  return previous != nullptr ? previous(display, error) : 0;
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
#ifdef KELDRAV_X11_IO_ERROR_EXIT
  XSetIOErrorExitHandler(info.info.x11.display, goOnWithoutDisplay, nullptr);
#endif
  watched = info.info.x11.display;
  XSetIOErrorHandler(onDisplayError);
  const ProtocolErrorHandler previous = XSetErrorHandler(onProtocolError);
  if (previous != onProtocolError)
    previousProtocolHandler = previous;
#else
  (void)window;
#endif
}

int watchedDisplayConnection() {
#ifdef KELDRAV_WITH_X11
  if (Display* display = watched.load())
    return ConnectionNumber(display);
#endif
  return -1;
}

bool displayEventsQueued() {
#ifdef KELDRAV_WITH_X11
  if (Display* display = watched.load())
    return XEventsQueued(display, QueuedAlready) > 0;
#endif
  return false;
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
