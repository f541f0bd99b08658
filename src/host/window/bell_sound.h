// SPDX-License-Identifier: GPL-2.0-or-later
// The window's bell: a short beep on a sound device of its own, opened at the first bell; a
// flash of the window when there is no sound device.
#pragma once

#include <SDL_audio.h>
#include <SDL_video.h>

namespace keldrav {

class BellSound {
 public:
  explicit BellSound(SDL_Window* window) : window_(window) {}
  ~BellSound();
  BellSound(const BellSound&) = delete;
  BellSound& operator=(const BellSound&) = delete;

  // A bell while the last beep still sounds adds nothing.
  void ring();

 private:
  bool open();

  SDL_Window* window_;
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
};

}  // namespace keldrav
