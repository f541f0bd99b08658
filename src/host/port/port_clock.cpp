// The monotonic clock behind port pacing and record flushing.
#include "host/port/port_clock.h"

#include "host/drive/interrupted_save.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace keldrav {
namespace {

using std::chrono::nanoseconds;

// A sleep ends late by a few to some tens of microseconds, and now and then by much more; so
// it ends this long before the wake time, and the rest is spent watching the clock. A wait of
// less than twice this is watched from the start: a sleeping thread gives up its processor,
// and on a busy machine getting it back takes longer than the sleep saves.
constexpr nanoseconds kWatchedTail = std::chrono::microseconds(100);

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

class SteadyPortClock final : public PortClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }

  void sleepUntil(TimePoint wake) override {
    takeNoTimerSlack();
    // A long sleep (--rate=1 waits a second a byte) ends with a termination signal or the
    // window's close, so that the run ends at once.
    if (wake - now() >= 2 * kWatchedTail && !sleepUnlessRunEnds(wake - kWatchedTail - now()))
      return;
    while (now() < wake) {
    }
  }

  // SCHED_FIFO as root or within RLIMIT_RTPRIO, when the bytes are far enough apart that the
  // thread sleeps between them: a real-time thread that kept watching the clock would keep a
  // processor from everything else. A thread that is already real-time, or whose priority
  // cannot be read, is left as it is.
  void raisePriority(nanoseconds period) override {
    if (refused_ || period < 2 * kWatchedTail)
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

std::unique_ptr<PortClock> steadyPortClock() {
  return std::make_unique<SteadyPortClock>();
}

}  // namespace keldrav
