// SPDX-License-Identifier: GPL-2.0-or-later
// The tally of paced bytes' lateness, in buckets of a few per cent, and its report.
#include "host/port/port_timing.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace keldrav {

using std::chrono::nanoseconds;

std::size_t TimingTally::bucket(std::uint64_t value) {
  if (value < 64)
    return static_cast<std::size_t>(value);
  const int exponent = 63 - std::countl_zero(value);  // 6 and up
  const auto mantissa = static_cast<std::size_t>((value >> (exponent - 5)) & 31);
  return 64 + static_cast<std::size_t>(exponent - 6) * 32 + mantissa;
}

std::uint64_t TimingTally::bucketValue(std::size_t index) {
  if (index < 64)
    return index;
  const std::size_t exponent = (index - 64) / 32 + 6;
  const std::uint64_t mantissa = (index - 64) % 32;
  // The middle of the bucket.
  return ((32 + mantissa) * 2 + 1) << (exponent - 6);
}

void TimingTally::add(std::uint64_t value, std::uint64_t count) {
  counts_[bucket(value)] += count;
  bytes_ += count;
}

void TimingTally::startRun() {
  if (runStarted_ && runBytes_ > 1) {
    runTime_ += runLast_ - runFirst_;
    runIntervals_ += runBytes_ - 1;
  }
  runStarted_ = false;
  runBytes_ = 0;
}

void TimingTally::sent(TimePoint sent, TimePoint lastDue, std::size_t count, nanoseconds period) {
  if (count == 0)
    return;
  // The block's last byte is late by its own lateness, each byte before it by a period more.
  const nanoseconds lastLate = std::max(nanoseconds::zero(), sent - lastDue);
  for (std::size_t before = 0; before < count; ++before) {
    const nanoseconds lateness = lastLate + period * static_cast<std::int64_t>(before);
    add(static_cast<std::uint64_t>(lateness.count()), 1);
  }
  latest_ = std::max(latest_, lastLate + period * static_cast<std::int64_t>(count - 1));
  if (!runStarted_) {
    runStarted_ = true;
    // The run's first byte, as though it had gone a period apart from the block's next.
    runFirst_ = sent - period * static_cast<std::int64_t>(count - 1);
  }
  runLast_ = sent;
  runBytes_ += count;
}

double TimingTally::keptRate() const {
  nanoseconds time = runTime_;
  std::uint64_t intervals = runIntervals_;
  if (runStarted_ && runBytes_ > 1) {
    time += runLast_ - runFirst_;
    intervals += runBytes_ - 1;
  }
  if (intervals == 0 || time <= nanoseconds::zero())
    return 0;
  return static_cast<double>(intervals) / std::chrono::duration<double>(time).count();
}

nanoseconds TimingTally::late(double share) const {
  if (bytes_ == 0)
    return nanoseconds::zero();
  const auto rank = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(bytes_)));
  std::uint64_t seen = 0;
  for (std::size_t index = 0; index < kBuckets; ++index) {
    seen += counts_[index];
    if (seen >= std::max<std::uint64_t>(rank, 1))
      return std::min(latest_, nanoseconds(static_cast<nanoseconds::rep>(bucketValue(index))));
  }
  return latest_;
}

}  // namespace keldrav
