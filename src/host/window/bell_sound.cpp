// SPDX-License-Identifier: GPL-2.0-or-later
// The bell's beep.
#include "host/window/bell_sound.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/machine/bell.h"
#include "host/sound_card/sound_system.h"

namespace keldrav {

namespace {

constexpr int kRate = 22050;
// Multiplied before the division, so that the beep is not cut to whole seconds.
constexpr int kBeepSamples = kRate * kBeep.milliseconds / 1000;
constexpr std::int16_t kLevel = 6000;

std::vector<std::int16_t> beepSamples() {
  std::vector<std::int16_t> samples(kBeepSamples);
  // Rounded down twice: at 1000 Hz, 22050 / 1000 / 2 gives 11 samples. The pitch must not exceed
  // 11025 Hz, or this is 0 and divides below.
  const int halfPeriod = kRate / kBeep.hertz / 2;
  for (int at = 0; at < kBeepSamples; ++at) {
    samples[at] = (at / halfPeriod) % 2 == 0 ? kLevel : static_cast<std::int16_t>(-kLevel);
  }
  return samples;
}

}  // namespace

BellSound::~BellSound() {
  // A failed open has already given back the audio subsystem, so only an open device is undone
  // here.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool BellSound::open() {
  // One attempt only; later bells reuse its outcome.
  if (tried_)
    return device_ != 0;
  tried_ = true;
  if (!startSoundSystem())
    return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  // No callback is set, so the samples are queued.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens a device paused.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void BellSound::ring() {
  if (!open()) {
    SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
    return;
  }
  if (SDL_GetQueuedAudioSize(device_) > 0)
    return;
  const std::vector<std::int16_t> samples = beepSamples();
  // SDL copies the samples, so the vector may go.
  SDL_QueueAudio(device_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

}  // namespace keldrav
