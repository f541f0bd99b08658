// SPDX-License-Identifier: GPL-2.0-or-later
// How paced bytes kept to their times, tallied as the pacer sends them: each byte's lateness
// against its due time, and the rate the runs kept.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace keldrav {

class TimingTally {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A new run starts: its bytes are counted on a schedule of their own.
  void startRun();
  // count bytes, one period apart, the last of them due at lastDue, went out together at sent.
  void sent(TimePoint sent, TimePoint lastDue, std::size_t count, std::chrono::nanoseconds period);

  std::uint64_t bytes() const { return bytes_; }
  // Bytes a second over the runs, from each run's first byte to its last; 0 with no run of two.
  double keptRate() const;
  // The lateness that share (0 to 1) of the bytes kept within, to about 3 %.
  std::chrono::nanoseconds late(double share) const;
  std::chrono::nanoseconds latest() const { return latest_; }

 private:
  // Lateness in nanoseconds by its two leading bits and five more: 3 % apart.
  static constexpr std::size_t kBuckets = 64 + 58 * 32;
  static std::size_t bucket(std::uint64_t nanoseconds);
  static std::uint64_t bucketValue(std::size_t bucket);
  void add(std::uint64_t nanoseconds, std::uint64_t count);

  std::array<std::uint64_t, kBuckets> counts_{};
  std::uint64_t bytes_ = 0;
  std::chrono::nanoseconds latest_{0};
  bool runStarted_ = false;
  TimePoint runFirst_{};
  TimePoint runLast_{};
  std::uint64_t runBytes_ = 0;
  std::chrono::nanoseconds runTime_{0};  // of the runs that ended
  std::uint64_t runIntervals_ = 0;       // their bytes after the first
};

}  // namespace keldrav
