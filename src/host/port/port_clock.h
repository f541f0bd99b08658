// SPDX-License-Identifier: GPL-2.0-or-later
// The clock that paces the port stream and times the record file's flushes; tests fake it.
#pragma once

#include <chrono>
#include <memory>

namespace keldrav {

// A sleep ends late by a few to some tens of microseconds, and now and then by much more; so a
// paced wait sleeps until this long before the due time and watches the clock for the rest.
inline constexpr std::chrono::nanoseconds kWatchedTail = std::chrono::microseconds(100);

// Whether a thread that paces one byte every period asks for real-time priority: only when it
// sleeps through most of each period, since a real-time thread that kept watching the clock
// would keep a processor from everything else.
bool pacesAtRealTime(std::chrono::nanoseconds period);

// How long a paced wait of remaining sleeps before it watches the clock for the rest. A wait
// of less than twice the watched tail is watched from the start: a sleeping thread gives up its
// processor, and on a busy machine getting it back takes longer than the sleep saves. A
// real-time thread gets its processor back at once, and must never watch through a whole
// period: it sleeps whenever the wait is longer than the tail.
std::chrono::nanoseconds sleepBeforeWatching(std::chrono::nanoseconds remaining, bool realTime);

class PortClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PortClock() = default;
  virtual TimePoint now() = 0;
  // Returns no earlier than wake, and as soon after it as the machine allows. Both sleeps
  // return at once when the run is asked to end.
  virtual void sleepUntil(TimePoint wake) = 0;
  // Returns no earlier than wake, without watching the clock: late by whatever the system's
  // timers take, for bytes whose timing nobody observes.
  virtual void sleepCoarselyUntil(TimePoint wake) = 0;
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
