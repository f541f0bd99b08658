// SPDX-License-Identifier: GPL-2.0-or-later
// Clock pacing of the port stream: every due time is counted from the run's first byte, so
// late wake-ups never add up to a drift.
#include "host/port/port_pacer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace keldrav {
namespace {

// The bytes due within a span of time at the rate, at least one.
std::size_t bytesWithin(unsigned rate, std::chrono::milliseconds span) {
  return std::max<std::size_t>(1,
                               std::size_t{rate} * static_cast<std::size_t>(span.count()) / 1000);
}

}  // namespace

PortPacer::PortPacer(unsigned rate, std::unique_ptr<PortClock> clock, Timing timing)
    : rate_(rate),
      clock_(std::move(clock)),
      timing_(timing),
      streamBlock_(bytesWithin(rate, kStreamBlock)),
      block_(timing == Timing::Exact    ? 1
             : timing == Timing::Stream ? streamBlock_
                                        : bytesWithin(rate, kCoarseBlock)) {}

std::size_t PortPacer::blockLength(std::size_t available) const {
  return std::min(available, block_);
}

PortClock::TimePoint PortPacer::dueTime(std::uint64_t index) const {
  // Whole seconds and the remainder apart, so the product never overflows on a long run.
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const std::uint64_t wholeSeconds = index / rate_;
  const std::uint64_t rest = index % rate_;
  const auto offset = seconds(static_cast<seconds::rep>(wholeSeconds)) +
                      nanoseconds(static_cast<nanoseconds::rep>(rest * 1'000'000'000u / rate_));
  return runStart_ + std::chrono::duration_cast<PortClock::TimePoint::duration>(offset);
}

void PortPacer::pace(std::size_t count) {
  const PortClock::TimePoint now = clock_->now();
  if (!running_ || now - lastWrite_ > kRunGap) {
    // The run is counted from its first byte's own time, once it has reached the sinks (see
    // sent()).
    running_ = true;
    runStart_ = now;
    next_ = 0;
    startPending_ = true;
  }
  const PortClock::TimePoint due = dueTime(next_ + count - 1);
  next_ += count;
  if (now >= due) {
    lastWrite_ = now;
  } else {
    if (timing_ == Timing::Exact)
      clock_->sleepUntil(due);
    else
      clock_->sleepCoarselyUntil(due);
    lastWrite_ = due;
  }
  if (tally_) {
    paced_ = Paced{now >= due ? now : clock_->now(), due, count, next_ == count};
  }
}

void PortPacer::sent() {
  if (startPending_) {
    // A run's first write is slower than the ones after it (its code and data are out of the
    // processor's caches, a device wakes): counted from before it, every later byte would
    // reach the port early against the first.
    startPending_ = false;
    const PortClock::TimePoint now = clock_->now();
    runStart_ += now - lastWrite_;
    lastWrite_ = now;
  }
  if (!tally_ || paced_.count == 0)
    return;
  if (paced_.runStarts)
    tally_->startRun();
  tally_->sent(paced_.at, paced_.due, paced_.count,
               std::chrono::nanoseconds(1'000'000'000) / rate_);
  paced_.count = 0;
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

void PortPacer::keepTally() {
  tally_.emplace();
}

namespace {

// "0.31 µs", "5.2 µs", "120 µs", "2.41 ms", "1.20 s".
std::string durationText(std::chrono::nanoseconds time) {
  const double micro = static_cast<double>(time.count()) / 1000.0;
  char text[32];
  if (micro < 10)
    std::snprintf(text, sizeof text, "%.2f \u00b5s", micro);
  else if (micro < 100)
    std::snprintf(text, sizeof text, "%.1f \u00b5s", micro);
  else if (micro < 1000)
    std::snprintf(text, sizeof text, "%.0f \u00b5s", micro);
  else if (micro < 1'000'000)
    std::snprintf(text, sizeof text, "%.2f ms", micro / 1000);
  else
    std::snprintf(text, sizeof text, "%.2f s", micro / 1'000'000);
  return text;
}

}  // namespace

std::string PortPacer::timingReport() const {
  const TimingTally tally = tally_.value_or(TimingTally{});
  std::string line = "timing at " + std::to_string(rate_) + " bytes a second";
  if (const double kept = tally.keptRate(); kept > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", kept);
    line += std::string(", kept ") + text;
  }
  const auto blocks = [](std::chrono::milliseconds block) {
    return ", in blocks of up to " + std::to_string(block.count()) + " ms";
  };
  line += timing_ == Timing::Exact    ? std::string(", each byte to its time")
          : timing_ == Timing::Stream ? blocks(kStreamBlock) + " for a stream"
                                      : blocks(kCoarseBlock) + ", as nothing hears the timing";
  if (tally.bytes() == 0)
    return line + ": no bytes paced";
  return line + ": " + std::to_string(tally.bytes()) + " bytes late by p50 " +
         durationText(tally.late(0.5)) + ", p99 " + durationText(tally.late(0.99)) + ", p99.9 " +
         durationText(tally.late(0.999)) + ", max " + durationText(tally.latest());
}

}  // namespace keldrav
