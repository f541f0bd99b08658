// SPDX-License-Identifier: GPL-2.0-or-later
// The monotonic clock behind port pacing and record flushing.
#include "host/port/port_clock.h"

#include "host/process/run_end.h"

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

class SteadyPortClock final : public PortClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }

  void sleepUntil(TimePoint wake) override {
    takeNoTimerSlack();
    const TimePoint start = now();
    const nanoseconds sleep = sleepBeforeWatching(wake - start, raised_);
    if (sleep > nanoseconds::zero() && !sleepOnMonotonicClock(start + sleep))
      return;
    while (now() < wake) {
    }
  }

  void sleepCoarselyUntil(TimePoint wake) override { (void)sleepOnMonotonicClock(wake); }

  // SCHED_FIFO as root or within RLIMIT_RTPRIO. A thread that is already real-time, or whose
  // priority cannot be read, is left as it is.
  void raisePriority(nanoseconds period) override {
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
  int usualPolicy_ = SCHED_OTHER;
  sched_param usualParam_{};
};

}  // namespace

bool pacesAtRealTime(nanoseconds period) {
  return period >= 2 * kWatchedTail;
}

nanoseconds sleepBeforeWatching(nanoseconds remaining, bool realTime) {
  const bool watchedWhole = realTime ? remaining <= kWatchedTail : remaining < 2 * kWatchedTail;
  if (watchedWhole)
    return nanoseconds::zero();
  return remaining - kWatchedTail;
}

std::unique_ptr<PortClock> steadyPortClock() {
  return std::make_unique<SteadyPortClock>();
}

}  // namespace keldrav
