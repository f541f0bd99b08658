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
  // Returns no earlier than wake, and as soon after it as the machine allows; or at once when
  // the run is asked to end.
  virtual void sleepUntil(TimePoint wake) = 0;
  // Paced writes follow on the calling thread, one every period. Where the thread spends most
  // of each period asleep and the system grants it, it runs at real-time priority, so that no
  // other thread delays its wake-ups. Asked for quietly: a refusal only leaves the thread at
  // its usual priority.
  virtual void raisePriority(std::chrono::nanoseconds /*period*/) {}
  // Back to the thread's usual priority.
  virtual void lowerPriority() {}
};

// The machine's monotonic clock, so a long run never drifts with changes of the wall clock.
std::unique_ptr<PortClock> steadyPortClock();

}  // namespace keldrav
