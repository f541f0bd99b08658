// The page's sound as a port sink: each port byte is one 8-bit unsigned sample at 44100 a
// second, played through the page's Web Audio, whose pace becomes the player's.
#pragma once

#include <cstdint>
#include <span>

#include "host/machine/port_sink.h"

namespace keldrav {

class WebAudio final : public PortSink {
 public:
  static constexpr unsigned kRate = 44100;

  void write(std::uint8_t value) override;
  // A pass at a time; waits while about 50 ms of samples are queued.
  void write(std::span<const std::uint8_t> values) override;
};

}  // namespace keldrav
