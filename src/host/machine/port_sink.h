// SPDX-License-Identifier: GPL-2.0-or-later
// Where the machine sends the port's bytes: the ppdev port, a record file, the sound card, the
// page's audio.
#pragma once

#include <cstdint>
#include <span>

namespace keldrav {

class PortSink {
 public:
  virtual ~PortSink() = default;
  virtual void write(std::uint8_t value) = 0;
  // A run of bytes, as the player hands over a pass; sinks that can take a block at once
  // do so, the others take it a byte at a time.
  virtual void write(std::span<const std::uint8_t> values) {
    for (std::uint8_t value : values)
      write(value);
  }
  // Whether something observes when each byte arrives (a DAC on the port, the reader of a
  // pipe), so that paced bytes must each keep to their time; a sink that only keeps the bytes
  // says no.
  virtual bool hearsTiming() const { return true; }
  // The program went on to other things than writing the port: a key check found nothing
  // written since the previous one.
  virtual void idle() {}
};

}  // namespace keldrav
