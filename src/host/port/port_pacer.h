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

  // rate: bytes per second, at least 1.
  PortPacer(unsigned rate, std::unique_ptr<PortClock> clock);

  // Waits until the next byte of the current run is due: byte k of a run goes out no earlier
  // than k/rate seconds after the run's first byte has gone out.
  void pace();
  // The byte just paced has gone out to every sink.
  void written();

  // Each stretch of bytes handed over at once (a pass of the player) asks the clock for the
  // writing thread's priority, held until stop(): the writing stopped.
  void beginStretch();
  void stop();

 private:
  PortClock::TimePoint dueTime() const;

  unsigned rate_;
  std::unique_ptr<PortClock> clock_;
  bool running_ = false;
  PortClock::TimePoint runStart_{};
  PortClock::TimePoint lastWrite_{};
  std::uint64_t index_ = 0;  // k of the byte being paced, within the run
  bool raised_ = false;
};

}  // namespace keldrav
