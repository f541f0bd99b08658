// SPDX-License-Identifier: GPL-2.0-or-later
// The window thread and the program thread together: SDL on the window thread (events,
// keyboard, bell, a frame as soon as the picture changes, at most one a refresh, asleep in
// between), the program on its own thread.
#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "host/process/run_end.h"
#include "host/window/display_watch.h"
#include "host/window/program_thread.h"
#include "host/window/sdl_video.h"
#include "host/window/sdl_window.h"
#include "host/window/window_keyboard.h"
#include "pc/video_memory.h"

namespace keldrav {

namespace {

// How often the window looks at the screen of a program that keeps checking for keys.
constexpr Uint64 kCheckingProgramLook = 100;  // milliseconds

// An event that only wakes the window thread from its wait.
void pushWake() {
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

}  // namespace

StartResult<int> runInWindow(const WindowSettings& settings,
                             const std::function<std::optional<StartError>()>& startDevices,
                             const std::function<int(KeySource& keys, Bell& bell)>& program,
                             const std::function<std::string()>& portStatus, WindowTitle& title) {
  SdlVideo video;
  if (auto failed = video.start())
    return *failed;
  SdlWindow window;
  if (auto failed = window.open(settings, title))
    return *failed;
  if (auto failed = startDevices())
    return *failed;

  // The program thread wakes the window thread for a new picture or a bell, once until the
  // window thread has looked.
  std::atomic<bool> wakePending{false};
  WindowKeyboard keyboard([&wakePending] {
    if (!wakePending.exchange(true))
      pushWake();
  });
  // A hint given on the program thread (a save) wakes the window thread to show it.
  title.wakeWindowWith(pushWake);
  struct Unwake {
    WindowTitle& title;
    ~Unwake() { title.wakeWindowWith(nullptr); }
  } unwake{title};
  // This thread copies the screen once a frame while the program's thread changes it.
  const SharedVideoMemory sharedScreen;
  ProgramThread programThread(program, keyboard, pushWake);
  try {
    Uint64 nextFrame = 0;
    std::uint64_t checksAtLook = 0;
    while (!programThread.finished()) {
      if (displayLost()) {
        // Nothing more can be shown: the run ends as on the window's close, then says why.
        keyboard.close();
        askToClose();
        break;
      }
      wakePending = false;
      window.takeEvents(keyboard);
      window.ringBells(keyboard.takeBells());
      const Uint64 now = SDL_GetTicks64();
      const bool newPicture = window.hasNewPicture(now);
      if (newPicture && now >= nextFrame) {
        window.drawFrame();
        nextFrame = SDL_GetTicks64() + window.frameWait();
        continue;
      }
      // Asked before the title: a program that waits has told the port that it stopped
      // playing, so the title it is left with is the one for the wait.
      const bool programWaits = keyboard.programWaits();
      window.showTitle(title.text(portStatus(), now));
      // Asleep until an event or a wake, or until the next frame when a new picture waits
      // for it, or the next phase of the blinking characters. A program that does not wait
      // may draw for a while between key checks: its screen is looked at once a frame. One
      // that has checked for keys since the last look (a play, a pass a check) wakes the
      // window at its next check for anything it drew, so it is looked at only now and then,
      // in case it goes on to draw without checking. A hint in the title ends on time.
      std::optional<Uint64> wait = window.untilBlink(now);
      if (const auto hintEnds = title.untilChange(now))
        wait = std::min(wait.value_or(*hintEnds), *hintEnds);
      const std::uint64_t checks = keyboard.checks();
      const Uint64 look = checks != checksAtLook ? kCheckingProgramLook : window.frameWait();
      checksAtLook = checks;
      if (newPicture)
        wait = nextFrame - now;
      else if (!programWaits)
        wait = std::min(wait.value_or(look), look);
      if (wait)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(*wait));
      else
        SDL_WaitEvent(nullptr);
    }
  } catch (...) {
    keyboard.close();
    throw;
  }
  const int status = programThread.join();
  if (displayLost())
    return deviceError(displayLostLine());
  return status;
}

}  // namespace keldrav
