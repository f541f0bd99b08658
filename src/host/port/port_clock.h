// SPDX-License-Identifier: GPL-2.0-or-later
// The clock that paces the port stream and times the record file's flushes; tests fake it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>

namespace keldrav {

// A sleep ends late by a few to some tens of microseconds, and now and then by much more; so a
// paced wait sleeps until a margin before the due time and watches the clock for the rest. A
// thread starts with this margin, then learns its own.
inline constexpr std::chrono::nanoseconds kWatchedTail = std::chrono::microseconds(100);

// Whether a thread that paces one byte every period asks for real-time priority: only when it
// sleeps through most of each period, since a real-time thread that kept watching the clock
// would keep a processor from everything else.
bool pacesAtRealTime(std::chrono::nanoseconds period);

// The margin learned from how late the paced thread's sleeps woke: the latest of the last eight
// seconds of sleeps, and half as much again, never less than the first margin. A machine that keeps
// waking its threads late makes it longer than half the period, and the clock is watched all along,
// for a minute before a sleep is tried again; once the sleeps' late wake-ups stop for a few seconds
// it shrinks.
class WakeMargin {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A sleep that ended at now woke this much after it was asked to.
  void woke(std::chrono::nanoseconds lateness, TimePoint now);
  std::chrono::nanoseconds margin(TimePoint now);

 private:
  static constexpr std::chrono::seconds kWindow{1};
  static constexpr std::size_t kWindows = 8;
  static constexpr std::size_t kUnsleptWindows = 60;

  void moveTo(TimePoint now);

  std::array<std::chrono::nanoseconds, kWindows> latest_{kWatchedTail};  // a second each
  std::size_t current_ = 0;
  bool slept_ = false;       // in the current window
  std::size_t unslept_ = 0;  // windows in a row without a sleep
  TimePoint windowStart_{};
  bool started_ = false;
};

// How long a paced wait of remaining sleeps before it watches the clock for the last margin. A
// wait less than twice the margin (or a short sleep past it) is watched from the start: a
// sleeping thread gives up its processor, and on a busy machine getting it back takes longer
// than the sleep saves. A real-time thread gets its processor back at once, and must never
// watch through most of a period: its margin is at most a quarter of the period.
std::chrono::nanoseconds sleepBeforeWatching(std::chrono::nanoseconds remaining,
                                             std::chrono::nanoseconds margin, bool realTime,
                                             std::chrono::nanoseconds period);

class PortClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PortClock() = default;
  virtual TimePoint now() = 0;
  // Returns no earlier than wake, and as soon after it as the machine allows: it sleeps to the
  // learned margin and watches the clock for the rest. Both sleeps return at once when the
  // run is asked to end.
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
