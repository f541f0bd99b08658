// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card sink: the card pulls the samples by its callback from a buffer of about 50 ms that
// the writer fills, held back while it is full, so the card sets the pace. The writer waits until
// three quarters of the buffer are free and the callback wakes it only then (with 12 ms of samples
// and the device's own buffer still to play), so the program's thread wakes once for several of the
// card's pulls; the device is open only while bytes come.
#include "host/sound_card/sound_card_sink.h"

#include "host/machine/port_samples.h"
#include "host/sound_card/sound_system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace keldrav {
namespace {

// Longest wait for the last samples to play out when the writing stops.
constexpr auto kDrainLimit = std::chrono::milliseconds(500);
// A card that has taken nothing for this long is asked whether it still plays.
constexpr auto kPullLimit = std::chrono::milliseconds(200);
// A full buffer is filled again once it holds no more than this: a quarter.
std::size_t refillLevel(std::size_t size) {
  return size / 4;
}

// The samples of silence in 8-bit unsigned form: the midpoint.
constexpr std::uint8_t kSilence = 0x80;

StartError sdlError(const char* doing) {
  std::string error = SDL_GetError();
  std::replace(error.begin(), error.end(), '\n', ' ');
  StartError failure = deviceError(
      std::string("--audio: ") + doing + ": " + error +
      "; check that the sound card or sound server is there (SDL_AUDIODRIVER chooses the "
      "driver), or play without --audio");
  failure.cause = std::string(doing) + ": " + error;
  return failure;
}

// The device's own buffer: a power of two near 10 ms, so the sink's buffer, not the device,
// holds most of the 50 ms.
Uint16 deviceSamples(unsigned rate) {
  unsigned samples = 64;
  while (samples < 4096 && samples * 2 <= rate / 100) {
    samples *= 2;
  }
  return static_cast<Uint16>(samples);
}

}  // namespace

StartResult<std::unique_ptr<SoundCardSink>> SoundCardSink::open(unsigned rate, unsigned volume,
                                                                Warnings warnings) {
  if (rate == 0 || rate > INT_MAX) {
    return deviceError("--audio: no sound card plays " + std::to_string(rate) +
                       " samples a second");
  }
  if (!startSoundSystem()) {
    return sdlError("cannot start the sound system");
  }
  std::unique_ptr<SoundCardSink> sink(new SoundCardSink(rate, volume, warnings));
  if (!sink->openDevice()) {
    return sdlError("cannot open the sound card");
  }
  sink->closeDevice();
  return sink;
}

StartResult<std::unique_ptr<PortSink>> openSoundCard(unsigned rate, unsigned volume,
                                                     Warnings warnings) {
  auto opened = SoundCardSink::open(rate, volume, warnings);
  if (!opened)
    return opened.error();
  return std::unique_ptr<PortSink>(std::move(*opened));
}

SoundCardSink::SoundCardSink(unsigned rate, unsigned volume, Warnings warnings)
    : rate_(rate), warnings_(warnings), buffer_(std::max(2u, rate / 20)) {
  for (unsigned value = 0; value < levels_.size(); ++value)
    levels_[value] = sampleLevel(static_cast<std::uint8_t>(value), volume);
}

SoundCardSink::~SoundCardSink() {
  closeDevice();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundCardSink::openDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rate_);
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  wanted.samples = deviceSamples(rate_);
  wanted.callback = pull;
  wanted.userdata = this;
  // No changes allowed: SDL converts if the card wants another format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0)
    return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SoundCardSink::closeDevice() {
  if (device_ == 0)
    return;
  if (!stopped_) {
    std::unique_lock lock(mutex_);
    writerWaits_ = true;
    pulled_.wait_for(lock, kDrainLimit, [this] { return held_ == 0; });
    writerWaits_ = false;
  }
  // Ends the card's thread: no pull comes after it.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  start_ = 0;
  held_ = 0;
}

void SoundCardSink::pull(void* sink, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SoundCardSink*>(sink);
  const auto wanted = static_cast<std::size_t>(length);
  std::lock_guard lock(self.mutex_);
  const std::size_t size = self.buffer_.size();
  const std::size_t taken = std::min(wanted, self.held_);
  const std::size_t first = std::min(taken, size - self.start_);
  std::memcpy(stream, self.buffer_.data() + self.start_, first);
  std::memcpy(stream + first, self.buffer_.data(), taken - first);
  std::memset(stream + taken, kSilence, wanted - taken);
  self.start_ = (self.start_ + taken) % size;
  self.held_ -= taken;
  if (self.writerWaits_ && self.held_ <= refillLevel(size))
    self.pulled_.notify_one();
}

void SoundCardSink::write(std::uint8_t value) {
  write(std::span(&value, 1));
}

void SoundCardSink::write(std::span<const std::uint8_t> values) {
  if (stopped_)
    return;
  if (device_ == 0 && !openDevice()) {
    stopped_ = true;
    warnings_ << "keldrav: " << sdlError("the sound card stopped").line << "; playing goes on\n";
    return;
  }
  const std::size_t size = buffer_.size();
  std::unique_lock lock(mutex_);
  while (!values.empty()) {
    if (held_ == size) {
      // Full: woken once the card has taken most of it, or asked after a long silence.
      writerWaits_ = true;
      const bool roomMade =
          pulled_.wait_for(lock, kPullLimit, [&] { return held_ <= refillLevel(size); });
      writerWaits_ = false;
      if (!roomMade) {
        lock.unlock();
        if (!devicePlaying())
          return;
        lock.lock();
      }
      continue;
    }
    const std::size_t end = (start_ + held_) % size;
    const std::size_t count = std::min({values.size(), size - held_, size - end});
    std::transform(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                   buffer_.begin() + static_cast<std::ptrdiff_t>(end),
                   [this](std::uint8_t value) { return levels_[value]; });
    held_ += count;
    values = values.subspan(count);
  }
}

void SoundCardSink::idle() {
  closeDevice();
}

// A device that was unplugged or lost takes nothing more: waiting on it would hang the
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
