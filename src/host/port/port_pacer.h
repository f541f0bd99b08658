// SPDX-License-Identifier: GPL-2.0-or-later
// Paces the port stream by the clock at --rate bytes per second when no sound card does it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "host/port/port_clock.h"

namespace keldrav {

class PortPacer {
 public:
  // A pause longer than this between two writes starts a new run.
  static constexpr std::chrono::milliseconds kRunGap{100};
  // The shortest sleep of coarse timing.
  static constexpr std::chrono::milliseconds kCoarseStep{1};

  enum class Timing {
    // Each byte as close to its due time as the machine allows: a sink hears the timing (a
    // DAC on the port, a reader of a pipe).
    Exact,
    // Nobody hears the timing (a regular file, nowhere): the thread sleeps at least
    // kCoarseStep at a time and the bytes that fell due meanwhile go out together, so the
    // average rate stays exact at a small cost of processor time.
    Coarse,
  };

  // rate: bytes per second, at least 1.
  PortPacer(unsigned rate, std::unique_ptr<PortClock> clock, Timing timing);

  // Waits until the next byte of the current run is due: byte k of a run goes out no earlier
  // than k/rate seconds after the run's first byte was handed over.
  void pace();

  // With exact timing, each stretch of bytes handed over at once (a pass of the player) asks
  // the clock for the writing thread's priority, held until stop(): the writing stopped.
  void beginStretch();
  void stop();

 private:
  PortClock::TimePoint dueTime() const;

  unsigned rate_;
  std::unique_ptr<PortClock> clock_;
  Timing timing_;
  bool running_ = false;
  PortClock::TimePoint runStart_{};
  PortClock::TimePoint lastWrite_{};
  std::uint64_t index_ = 0;  // k of the byte being paced, within the run
  bool raised_ = false;
};

}  // namespace keldrav
