// SPDX-License-Identifier: GPL-2.0-or-later
// Clock pacing of the port stream: every due time is counted from the run's first byte, so
// late wake-ups never add up to a drift.
#include "host/port/port_pacer.h"

#include <algorithm>
#include <utility>

namespace keldrav {

PortPacer::PortPacer(unsigned rate, std::unique_ptr<PortClock> clock, Timing timing)
    : rate_(rate), clock_(std::move(clock)), timing_(timing) {}

PortClock::TimePoint PortPacer::dueTime() const {
  // Whole seconds and the remainder apart, so the product never overflows on a long run.
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const std::uint64_t wholeSeconds = index_ / rate_;
  const std::uint64_t rest = index_ % rate_;
  const auto offset = seconds(static_cast<seconds::rep>(wholeSeconds)) +
                      nanoseconds(static_cast<nanoseconds::rep>(rest * 1'000'000'000u / rate_));
  return runStart_ + std::chrono::duration_cast<PortClock::TimePoint::duration>(offset);
}

void PortPacer::pace() {
  const PortClock::TimePoint now = clock_->now();
  if (!running_ || now - lastWrite_ > kRunGap) {
    // The run is counted from its first byte's own time, the moment it is handed to the
    // sinks: a first write that takes long (it wakes caches and devices) only makes the bytes
    // due meanwhile go at once, and shifts none of the others.
    running_ = true;
    runStart_ = now;
    index_ = 0;
    lastWrite_ = now;
    return;
  }
  ++index_;
  const PortClock::TimePoint due = dueTime();
  if (now >= due) {
    lastWrite_ = now;
  } else if (timing_ == Timing::Exact) {
    clock_->sleepUntil(due);
    lastWrite_ = due;
  } else {
    const PortClock::TimePoint wake = std::max(due, now + kCoarseStep);
    clock_->sleepCoarselyUntil(wake);
    lastWrite_ = wake;
  }
}

void PortPacer::beginStretch() {
  if (timing_ == Timing::Exact && !raised_) {
    clock_->raisePriority(std::chrono::nanoseconds(1'000'000'000 / rate_));
    raised_ = true;
  }
}

void PortPacer::stop() {
  if (raised_) {
    clock_->lowerPriority();
    raised_ = false;
  }
}

}  // namespace keldrav
