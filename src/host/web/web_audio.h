// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound as a port sink: each port byte is one 8-bit unsigned sample at the port's
// sample rate, played through the page's Web Audio, whose pace becomes the player's. Where the page
// has no sound running the bytes are paced by the clock at the same rate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/machine/port_samples.h"
#include "host/machine/port_sink.h"

namespace keldrav {

class WebAudio final : public PortSink {
 public:
  void write(std::uint8_t value) override;
  // A pass at a time, handed on in blocks; the player is held back while more than about
  // 450 ms of samples wait to be played, until about 150 ms are left or a key comes.
  void write(std::span<const std::uint8_t> values) override;
  // The port's bytes stopped, and so does the sound, as the sound card's does: what is still
  // queued is dropped (and kept for the page's download of what played).
  void idle() override;

 private:
  void handOn() override;

  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> shownPass_;
  bool writing_ = false;  // bytes came since the last idle()
  // With no sound: when the clock's player will have played the bytes handed on so far, in
  // milliseconds of the page's clock.
  double clockDone_ = 0;
};

}  // namespace keldrav
