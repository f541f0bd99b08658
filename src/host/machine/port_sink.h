// SPDX-License-Identifier: GPL-2.0-or-later
// Where the machine sends the port's bytes: the ppdev port, a record file, the sound card, the
// page's audio.
#pragma once

#include <cstdint>
#include <span>

#include "host/process/end_request.h"

namespace keldrav {

// How closely something observes when each port byte arrives.
enum class TimingHeard {
  No,        // the bytes are only kept: a regular file, a disk, /dev/null
  InBlocks,  // a reader takes them as they come, a few milliseconds at a time: a pipe, a FIFO
  EachByte,  // each byte's own moment is heard: a DAC on the port
};

class PortSink {
 public:
  virtual ~PortSink() = default;
  virtual void write(std::uint8_t value) = 0;
  // A run of bytes, as the player hands over a pass; sinks that can take a block at once
  // do so, the others take it a byte at a time and stop between two bytes when the run is
  // asked to end, however long each byte takes.
  virtual void write(std::span<const std::uint8_t> values) {
    for (std::uint8_t value : values) {
      if (runEndAsked())
        return;
      write(value);
    }
  }
  // How closely the bytes' timing is heard, which sets how exactly paced bytes keep to it.
  virtual TimingHeard timingHeard() const { return TimingHeard::EachByte; }
  // The bytes written so far are due: a sink that holds some back hands them on now.
  virtual void handOn() {}
  // The program went on to other things than writing the port: a key check found nothing
  // written since the previous one.
  virtual void idle() {}
};

}  // namespace keldrav
