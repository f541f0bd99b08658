// The port bytes to the page's sound, the player held back while the queue is full.
#include "host/web/web_audio.h"

#include "host/web/web_page.h"

namespace keldrav {

namespace {

constexpr std::size_t kQueueLimit = WebAudio::kRate / 20;  // about 50 ms of samples

}  // namespace

void WebAudio::write(std::uint8_t value) {
  write(std::span<const std::uint8_t>(&value, 1));
}

void WebAudio::write(std::span<const std::uint8_t> values) {
  page::queueSamples(values.data(), values.size());
  for (std::size_t queued = page::queuedSamples(); queued > kQueueLimit;
       queued = page::queuedSamples()) {
    const auto overMilliseconds = static_cast<int>((queued - kQueueLimit) * 1000 / WebAudio::kRate);
    page::pause(overMilliseconds > 0 ? overMilliseconds : 1);
  }
}

}  // namespace keldrav
