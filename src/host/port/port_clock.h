// The clock that paces the port stream and times the record file's flushes; tests fake it.
#pragma once

#include <chrono>
#include <memory>

namespace keldrav {

class PortClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PortClock() = default;
  virtual TimePoint now() = 0;
  virtual void sleepUntil(TimePoint wake) = 0;
};

// The machine's monotonic clock, so a long run never drifts with changes of the wall clock.
std::unique_ptr<PortClock> steadyPortClock();

}  // namespace keldrav
