// SPDX-License-Identifier: GPL-2.0-or-later
// The monotonic clock behind port pacing and record flushing.
#include "host/port/port_clock.h"

#include "host/process/end_request.h"

#include <algorithm>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace keldrav {
namespace {

using std::chrono::nanoseconds;

// Above every desktop thread, far below the kernel's own real-time threads.
constexpr int kPacingPriority = 10;

// The kernel lets a sleeping thread's timer fire up to its slack late (50 µs by default) to
// group wake-ups; a thread that paces bytes asks for none.
void takeNoTimerSlack() {
  thread_local bool taken = false;
  if (!taken) {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    taken = true;
  }
}

// Sleeps on the monotonic clock until wake, which is one of the steady clock's time points. A
// long sleep (--rate=1 waits a second a byte) ends early with a termination signal or the
// window's close, so that the run ends at once: false then.
bool sleepOnMonotonicClock(PortClock::TimePoint wake) {
  return sleepUnlessRunEnds(wake - std::chrono::steady_clock::now());
}

// The shortest sleep worth a thread at its usual priority giving up its processor.
constexpr nanoseconds kShortestSleep = std::chrono::microseconds(100);

class SteadyPortClock final : public PortClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }

  void sleepUntil(TimePoint wake) override {
    takeNoTimerSlack();
    const TimePoint start = now();
    const nanoseconds sleep =
        sleepBeforeWatching(wake - start, margin_.margin(start), raised_, period_);
    if (sleep > nanoseconds::zero()) {
      if (!sleepOnMonotonicClock(start + sleep))
        return;
      const TimePoint woke = now();
      margin_.woke(woke - (start + sleep), woke);
    }
    while (now() < wake) {
    }
  }

  void sleepCoarselyUntil(TimePoint wake) override { (void)sleepOnMonotonicClock(wake); }

  // SCHED_FIFO as root or within RLIMIT_RTPRIO. A thread that is already real-time, or whose
  // priority cannot be read, is left as it is.
  void raisePriority(nanoseconds period) override {
    period_ = period;
    if (refused_ || !pacesAtRealTime(period))
      return;
    if (!usualKnown_) {
      if (::pthread_getschedparam(::pthread_self(), &usualPolicy_, &usualParam_) != 0 ||
          usualPolicy_ == SCHED_FIFO || usualPolicy_ == SCHED_RR) {
        refused_ = true;
        return;
      }
      usualKnown_ = true;
    }
    sched_param param{};
    param.sched_priority = kPacingPriority;
    if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) != 0)
      refused_ = true;
    else
      raised_ = true;
  }

  void lowerPriority() override {
    if (raised_)
      ::pthread_setschedparam(::pthread_self(), usualPolicy_, &usualParam_);
    raised_ = false;
  }

 private:
  bool refused_ = false;
  bool usualKnown_ = false;
  bool raised_ = false;
  nanoseconds period_ = std::chrono::seconds(1);
  WakeMargin margin_;
  int usualPolicy_ = SCHED_OTHER;
  sched_param usualParam_{};
};

}  // namespace

bool pacesAtRealTime(nanoseconds period) {
  return period >= 2 * kWatchedTail;
}

void WakeMargin::moveTo(TimePoint now) {
  if (!started_) {
    started_ = true;
    windowStart_ = now;
    return;
  }
  // Each second gone by starts a window of its own, the oldest forgotten. A second without a
  // sleep tells nothing new and keeps what was known, so that a thread that must watch the
  // clock all along goes on doing so rather than try sleeps that come late; only after a
  // minute of that are the late wake-ups let go of, and a sleep tried again.
  for (std::size_t gone = 0; now - windowStart_ >= kWindow && gone < kWindows + kUnsleptWindows;
       ++gone) {
    windowStart_ += kWindow;
    if (slept_) {
      unslept_ = 0;
    } else if (++unslept_ == kUnsleptWindows) {
      latest_.fill(nanoseconds::zero());
      unslept_ = 0;
    } else {
      latest_[current_] = *std::max_element(latest_.begin(), latest_.end());
    }
    slept_ = false;
    current_ = (current_ + 1) % kWindows;
    latest_[current_] = nanoseconds::zero();
  }
  if (now - windowStart_ >= kWindow)
    windowStart_ = now;
}

void WakeMargin::woke(nanoseconds lateness, TimePoint now) {
  moveTo(now);
  slept_ = true;
  latest_[current_] = std::max(latest_[current_], lateness);
}

nanoseconds WakeMargin::margin(TimePoint now) {
  moveTo(now);
  const nanoseconds latest = *std::max_element(latest_.begin(), latest_.end());
  return std::max(kWatchedTail, latest + latest / 2);
}

nanoseconds sleepBeforeWatching(nanoseconds remaining, nanoseconds margin, bool realTime,
                                nanoseconds period) {
  if (realTime)
    margin = std::min(margin, period / 4);
  const nanoseconds shortest = realTime ? nanoseconds::zero() : std::max(kShortestSleep, margin);
  if (remaining <= margin + shortest)
    return nanoseconds::zero();
  return remaining - margin;
}

std::unique_ptr<PortClock> steadyPortClock() {
  return std::make_unique<SteadyPortClock>();
}

}  // namespace keldrav
