// SPDX-License-Identifier: GPL-2.0-or-later
// The window thread and the program thread together: SDL on the window thread (events,
// keyboard, bell, a frame as soon as the picture changes, at most one a refresh, asleep in
// between), the program on its own thread.
#include "host/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "host/process/end_request.h"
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

// Wakes the window thread from its wait, and is that wait. On an X display the window thread
// waits on the display's connection and a pipe of its own, not in the video system, whose
// wake goes to the display through a second connection: a display that went away would end
// the process there, with no way to go on. Elsewhere an event of its own wakes it.
class WindowWake {
 public:
  WindowWake() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
      read_ = ends[0];
      write_ = ends[1];
    }
  }
  ~WindowWake() {
    ::close(read_);
    ::close(write_);
  }
  WindowWake(const WindowWake&) = delete;
  WindowWake& operator=(const WindowWake&) = delete;

  // Thread-safe.
  void operator()() const {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    const char byte = 1;
    (void)!::write(write_, &byte, 1);  // a full pipe is a wake already
  }

  // Asleep until an event or a wake, or the time in milliseconds has passed.
  void sleep(std::optional<Uint64> milliseconds) const {
    const int connection = watchedDisplayConnection();
    if (connection < 0 || read_ < 0) {
      if (milliseconds)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(*milliseconds));
      else
        SDL_WaitEvent(nullptr);
      return;
    }
    if (displayEventsQueued() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      return;
    pollfd ready[2] = {{connection, POLLIN, 0}, {read_, POLLIN, 0}};
    ::poll(ready, 2, milliseconds ? static_cast<int>(*milliseconds) : -1);
    char bytes[64];
    while (::read(read_, bytes, sizeof bytes) > 0) {
    }
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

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
  const WindowWake wakeWindow;
  std::atomic<bool> wakePending{false};
  WindowKeyboard keyboard([&wakePending, &wakeWindow] {
    if (!wakePending.exchange(true))
      wakeWindow();
  });
  // A hint given on the program thread (a save) wakes the window thread to show it.
  title.wakeWindowWith([&wakeWindow] { wakeWindow(); });
  struct Unwake {
    WindowTitle& title;
    ~Unwake() { title.wakeWindowWith(nullptr); }
  } unwake{title};
  // This thread copies the screen once a frame while the program's thread changes it.
  const SharedVideoMemory sharedScreen;
  ProgramThread programThread(program, keyboard, [&wakeWindow] { wakeWindow(); });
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
      wakeWindow.sleep(wait);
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
