// SPDX-License-Identifier: GPL-2.0-or-later
// The display's checks: SDL is started only for a display the environment names, and a
// driver that shows nothing does not count as one.
#include "host/window/sdl_video.h"

#include <SDL.h>

#include "host/window/display_watch.h"

namespace keldrav {

namespace {

constexpr const char* kWhatToDo = "; run keldrav in a desktop session, or with --video=none";

// With no display SDL falls back on drivers that show nothing; they count only when asked for
// by name in SDL_VIDEODRIVER.
bool showsNothing(const char* driver) {
  const std::string name = driver != nullptr ? driver : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return (name == "offscreen" || name == "dummy") && (asked == nullptr || name != asked);
}

bool isSet(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && *value != '\0';
}

// A desktop names its display in the environment; without one SDL is not even started, so
// that its display probes write nothing on stderr.
bool displayNamed() {
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER");
}

bool onlyXNamed() {
  return isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER");
}

std::string noAnswer() {
  return std::string("cannot open a window: no display answers at DISPLAY=") +
         (isSet("DISPLAY") ? SDL_getenv("DISPLAY") : "") + kWhatToDo;
}

}  // namespace

std::string sdlProblem(const std::string& what) {
  return what + " (" + SDL_GetError() + ")" + kWhatToDo;
}

namespace {

// The window's class on X and its application id on Wayland, by which a desktop ties the window
// to keldrav's desktop entry (its StartupWMClass); SDL would take the binary's file name.
constexpr const char* kWindowClass = "keldrav";

// Started before the program's thread and the sound card's, while this is the only thread, so
// that setting the environment races with nothing.
bool startVideo() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  // Where only an X display is named, only X is tried: one that does not answer then fails
  // alone, without a line of the Wayland library's about a session nobody named.
  if (onlyXNamed())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

SdlVideo::SdlVideo() : started_(displayNamed() && startVideo()) {}

SdlVideo::~SdlVideo() {
  if (started_ && !displayLost())  // a lost display is not closed: it would wait for an answer
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::optional<StartError> SdlVideo::start() const {
  if (!displayNamed()) {
    return deviceError(std::string("cannot open a window: no display (DISPLAY is not set)") +
                       kWhatToDo);
  }
  if (!started_)
    return deviceError(onlyXNamed() ? noAnswer() : sdlProblem("cannot open a window"));
  if (showsNothing(SDL_GetCurrentVideoDriver()))
    return deviceError(noAnswer());
  return std::nullopt;
}

}  // namespace keldrav
