// SPDX-License-Identifier: GPL-2.0-or-later
// The port bytes to the page's sound in blocks, the player held back while the queue is full.
#include "host/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

#include "host/web/web_page.h"

namespace keldrav {

namespace {

// A block of about 370 ms goes to the page at once: one message to the sound's thread for
// every block rather than for every pass.
constexpr std::size_t kBlock = 16384;
// The player waits while more than this is queued, until only the lower mark is (or a key
// comes, for the player to see): each wake-up of the program hands on a block, so the page's
// thread wakes, and posts to the sound's, under three times a second for it.
constexpr double kQueuedMostMilliseconds = 450;
constexpr double kQueuedAfterWaitMilliseconds = 150;

double millisecondsOf(std::size_t samples) {
  return static_cast<double>(samples) * 1000 / kDefaultPortRate;
}

}  // namespace

void WebAudio::write(std::uint8_t value) {
  write(std::span<const std::uint8_t>(&value, 1));
}

void WebAudio::write(std::span<const std::uint8_t> values) {
  if (!std::equal(values.begin(), values.end(), shownPass_.begin(), shownPass_.end())) {
    shownPass_.assign(values.begin(), values.end());
    page::showPass(shownPass_.data(), shownPass_.size());
  }
  writing_ = true;
  block_.insert(block_.end(), values.begin(), values.end());
  if (block_.size() >= kBlock)
    handOn();
}

void WebAudio::idle() {
  if (!writing_)
    return;
  writing_ = false;
  page::queueSamples(block_.data(), block_.size());
  block_.clear();
  page::stopSound();
  clockDone_ = emscripten_get_now();
}

void WebAudio::handOn() {
  page::queueSamples(block_.data(), block_.size());
  const std::size_t count = block_.size();
  block_.clear();
  // With no sound the bytes play on the clock: a run starts again after a pause.
  const double now = emscripten_get_now();
  clockDone_ = std::max(clockDone_, now) + millisecondsOf(count);
  for (;;) {
    const std::optional<std::size_t> queued = page::queuedSamples();
    const double queuedMilliseconds =
        queued ? millisecondsOf(*queued) : clockDone_ - emscripten_get_now();
    if (queuedMilliseconds <= kQueuedMostMilliseconds)
      return;
    if (page::pause(
            std::max(1, static_cast<int>(queuedMilliseconds - kQueuedAfterWaitMilliseconds))))
      return;
  }
}

}  // namespace keldrav
