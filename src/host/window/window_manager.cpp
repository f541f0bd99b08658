// SPDX-License-Identifier: GPL-2.0-or-later
// An X window manager announces itself with the _NET_SUPPORTING_WM_CHECK property of the root
// window; other video drivers (Wayland) always have a compositor that answers.
#include "host/window/window_manager.h"

#include <SDL.h>

#ifdef KELDRAV_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace keldrav {

bool windowManagerAnswers(SDL_Window* window) {
#ifdef KELDRAV_WITH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None)
    return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool announced = status == Success && data != nullptr && count == 1;
  if (data != nullptr)
    XFree(data);
  return announced;
#else
  (void)window;
  return true;
#endif
}

}  // namespace keldrav
