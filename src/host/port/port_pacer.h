// SPDX-License-Identifier: GPL-2.0-or-later
// Paces the port stream by the clock at --rate bytes per second when no sound card does it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/port/port_clock.h"
#include "host/port/port_timing.h"

namespace keldrav {

class PortPacer {
 public:
  // A pause longer than this between two writes starts a new run.
  static constexpr std::chrono::milliseconds kRunGap{100};
  // The longest block of bytes that go out together to a stream's reader, and where nobody
  // hears the timing.
  static constexpr std::chrono::milliseconds kStreamBlock{5};
  static constexpr std::chrono::milliseconds kCoarseBlock{100};

  enum class Timing {
    // Each byte as close to its due time as the machine allows: a DAC on the port hears it.
    Exact,
    // A reader takes the bytes as they come (a pipe, a FIFO, a terminal): they go out in
    // blocks of at most kStreamBlock, each once its last byte is due, handed on at once, and
    // the thread sleeps between them.
    Stream,
    // Nobody hears the timing (a regular file, nowhere): blocks of at most kCoarseBlock, so
    // the thread wakes about once a pass and the average rate stays exact.
    Coarse,
  };

  // rate: bytes per second, at least 1.
  PortPacer(unsigned rate, std::unique_ptr<PortClock> clock, Timing timing);

  Timing timing() const { return timing_; }
  // How many of the next available bytes go out together: one for exact timing, else those
  // due within a block's time, at least one.
  std::size_t blockLength(std::size_t available) const;
  // The bytes due within kStreamBlock, at least one: how often a stream is handed its bytes.
  std::size_t streamBlockLength() const { return streamBlock_; }
  // Waits until the last of the next count bytes of the current run is due: byte k of a run
  // goes out no earlier than k/rate seconds after the run's first byte went out.
  void pace(std::size_t count = 1);
  // The bytes just paced went out to the sinks: they count in the tally, and the first of a
  // run starts its clock.
  void sent();

  // With exact timing, each stretch of bytes handed over at once (a pass of the player) asks
  // the clock for the writing thread's priority, held until stop(): the writing stopped.
  void beginStretch();
  void stop();

  // From now on each byte's lateness is tallied as it goes out, read on the clock once each
  // wait is over, for the report.
  void keepTally();
  // "timing at 8000 bytes a second, kept 7999.98, each byte to its time: 24000 bytes late by
  // p50 0.31 µs, p99 5.2 µs, p99.9 120 µs, max 2.41 ms"; nothing tallied without keepTally.
  std::string timingReport() const;

 private:
  PortClock::TimePoint dueTime(std::uint64_t index) const;

  unsigned rate_;
  std::unique_ptr<PortClock> clock_;
  Timing timing_;
  std::size_t streamBlock_;
  std::size_t block_;  // the longest block of this timing
  bool running_ = false;
  bool startPending_ = false;  // the run's first block is yet to be sent
  PortClock::TimePoint runStart_{};
  PortClock::TimePoint lastWrite_{};
  std::uint64_t next_ = 0;  // k of the next byte to be paced, within the run
  bool raised_ = false;
  std::optional<TimingTally> tally_;
  struct Paced {
    PortClock::TimePoint at;   // when the wait for them ended
    PortClock::TimePoint due;  // of the last of them
    std::size_t count = 0;
    bool runStarts = false;
  };
  Paced paced_;  // the block paced last, until it is sent
};

}  // namespace keldrav
