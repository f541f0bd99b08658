// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL window on the window thread: it shows the video memory, a frame as soon as the
// picture changes and at most one a refresh, turns its events into the keyboard's keys, rings
// the bell, keeps its title and saves the screen on PrtSc or F12.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/machine/window_title.h"
#include "host/picture/picture_scale.h"
#include "host/picture/picture_watch.h"
#include "host/picture/screen_image.h"
#include "host/process/start_result.h"
#include "host/window/bell_sound.h"
#include "host/window/display_watch.h"
#include "host/window/key_events.h"
#include "host/window/surface_picture.h"
#include "host/window/window_keyboard.h"
#include "host/window/window_settings.h"

namespace keldrav {

// What the window made is left as it is once its display has gone away: destroying it would
// wait for the display's answer for ever, and the process ends soon after.
struct SdlDeleter {
  void operator()(SDL_Window* window) const {
    if (!displayLost())
      SDL_DestroyWindow(window);
  }
  void operator()(SDL_Renderer* renderer) const {
    if (!displayLost())
      SDL_DestroyRenderer(renderer);
  }
  void operator()(SDL_Texture* texture) const {
    if (!displayLost())
      SDL_DestroyTexture(texture);
  }
};

class SdlWindow {
 public:
  // title: the title's hints, which the window's keys give too.
  std::optional<StartError> open(const WindowSettings& settings, WindowTitle& title);
  // Takes the waiting events: keys to the keyboard, the window's own keys, closing; a change
  // of size wakes a waiting program; a keypad key with Num Lock off gives its hint.
  void takeEvents(WindowKeyboard& keyboard);
  // The video memory, the blink phase it uses, or the window has changed since the last frame.
  bool hasNewPicture(Uint64 now) const;
  // Milliseconds until the blinking characters shown change phase; none when none are shown.
  std::optional<Uint64> untilBlink(Uint64 now) const { return watch_.untilBlink(now); }
  // Shows the video memory when it, the blink phase it uses, or the window has changed.
  void drawFrame();
  void ringBells(int bells);
  // The title (WindowTitle's text), set when it changed.
  void showTitle(const std::string& title);
  // Milliseconds from one frame to the next: a little less than the display's refresh, so
  // that a present that waits for the refresh gets every one.
  Uint64 frameWait() const { return frameWait_; }

 private:
  void showIcon();
  void toggleFullscreen();
  void toggleCoveringDisplay();
  void saveScreen();
  void showPicture(const PictureScale& scale, PictureWatch::Rows changed);
  SDL_Texture* prescaled(int across, int down, PictureWatch::Rows& changed);

  std::unique_ptr<SDL_Window, SdlDeleter> window_;
  // None where the display's renderer would rasterise in software and the window has pixels
  // of its own: the picture is then drawn on the processor into them.
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
  SurfacePicture surface_;
  std::unique_ptr<SDL_Texture, SdlDeleter> texture_;  // the 640x400 picture
  // The picture prescaled by whole numbers with nearest pixels, the source of the final
  // linear scaling; made again when the whole numbers change.
  std::unique_ptr<SDL_Texture, SdlDeleter> prescaled_;
  int prescaledAcross_ = 0;
  int prescaledDown_ = 0;
  std::unique_ptr<BellSound> bell_;
  KeyEvents keyEvents_;
  Uint64 frameWait_ = 14;
  PictureWatch watch_;
  bool windowChanged_ = true;
  std::string screenshotsDir_;
  WindowTitle* title_ = nullptr;
  std::string shownTitle_;
  bool covering_ = false;  // the window covers the display in place of a window manager
  SDL_Rect windowed_{};    // where it was before
};

}  // namespace keldrav
