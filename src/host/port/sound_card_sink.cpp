// The sound card sink: samples gathered into small chunks and queued to SDL, with the writer
// held back while the queue is full so the card sets the pace.
#include "host/port/sound_card_sink.h"

#include "host/process/sound_system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ostream>
#include <thread>

namespace keldrav {
namespace {

constexpr auto kFullWait = std::chrono::milliseconds(1);
// Longest wait for the last samples to play out at the end.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);

StartError sdlError(const char* doing) {
  std::string error = SDL_GetError();
  std::replace(error.begin(), error.end(), '\n', ' ');
  return deviceError(
      std::string("--audio: ") + doing + ": " + error +
      "; check that the sound card or sound server is there (SDL_AUDIODRIVER chooses the "
      "driver), or play without --audio");
}

// The device's own buffer: a power of two near 10 ms, so the queue, not the device, holds
// most of the 50 ms.
Uint16 deviceSamples(unsigned rate) {
  unsigned samples = 64;
  while (samples < 4096 && samples * 2 <= rate / 100) {
    samples *= 2;
  }
  return static_cast<Uint16>(samples);
}

}  // namespace

StartResult<std::unique_ptr<SoundCardSink>> SoundCardSink::open(unsigned rate, unsigned volume,
                                                                std::ostream& warnings) {
  if (rate == 0 || rate > INT_MAX) {
    return deviceError("--audio: no sound card plays " + std::to_string(rate) +
                       " samples a second");
  }
  if (!startSoundSystem()) {
    return sdlError("cannot start the sound system");
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rate);
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  wanted.samples = deviceSamples(rate);
  wanted.callback = nullptr;  // samples are queued
  // No changes allowed: SDL converts if the card wants another format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    StartError failed = sdlError("cannot open the sound card");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return failed;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<SoundCardSink>(new SoundCardSink(device, rate, volume, warnings));
}

std::uint8_t SoundCardSink::level(std::uint8_t value, unsigned volume) {
  const int scaled = (value - 128) * static_cast<int>(std::min(volume, 100u));
  const int rounded = (scaled >= 0 ? scaled + 50 : scaled - 50) / 100;
  return static_cast<std::uint8_t>(128 + rounded);
}

SoundCardSink::SoundCardSink(std::uint32_t device, unsigned rate, unsigned volume,
                             std::ostream& warnings)
    : device_(device),
      warnings_(warnings),
      queueLimit_(std::max(1u, rate / 20)),
      chunk_(std::max(1u, rate / 1000)) {
  for (unsigned value = 0; value < levels_.size(); ++value)
    levels_[value] = level(static_cast<std::uint8_t>(value), volume);
}

SoundCardSink::~SoundCardSink() {
  if (filled_ > 0 && !stopped_) {
    SDL_QueueAudio(device_, chunk_.data(), static_cast<Uint32>(filled_));
  }
  const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
  while (!stopped_ && SDL_GetQueuedAudioSize(device_) > 0 && devicePlaying() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kFullWait);
  }
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundCardSink::write(std::uint8_t value) {
  chunk_[filled_++] = levels_[value];
  if (filled_ == chunk_.size()) {
    queueChunk();
  }
}

void SoundCardSink::queueChunk() {
  filled_ = 0;
  if (stopped_) {
    return;
  }
  while (SDL_GetQueuedAudioSize(device_) >= queueLimit_) {
    if (!devicePlaying()) {
      return;
    }
    std::this_thread::sleep_for(kFullWait);
  }
  if (SDL_QueueAudio(device_, chunk_.data(), static_cast<Uint32>(chunk_.size())) != 0) {
    stopped_ = true;
    warnings_ << "keldrav: " << sdlError("the sound card stopped").line << "; playing goes on\n";
  }
}

// A device that was unplugged or lost consumes nothing more: waiting on it would hang the
// player, so its samples are dropped from then on.
bool SoundCardSink::devicePlaying() {
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING) {
    return true;
  }
  stopped_ = true;
  warnings_ << "keldrav: --audio: the sound card stopped playing; playing goes on\n";
  return false;
}

}  // namespace keldrav
