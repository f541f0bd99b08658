// SPDX-License-Identifier: GPL-2.0-or-later
// What the port's stream is doing, in words for a person: where the bytes go, and the pass
// frequency of the played samples, for the first notice and the window's title.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keldrav {

// Where the port's bytes go and at what pace.
struct PortRoute {
  // In the order the bytes reach them: "parallel port" or "GPIO", "record", "sound card".
  std::vector<std::string> destinations;
  // Bytes a second, when the clock or the sound card sets the pace; else the stream goes as
  // fast as the machine allows.
  std::optional<unsigned> rate;
};

// "parallel port, record", or "nowhere".
std::string destinationsText(const PortRoute& route);

// The frequency of a pass over the played samples at a byte rate: "147.5 Hz".
std::string passFrequencyText(double bytesPerSecond);

// What the port's writer counts as the program plays, read by another thread.
class PortActivity {
 public:
  // Only the port's writer changes the counts, so each is a plain load and store: no locked
  // instruction on every pass.
  void wrote(std::size_t bytes) {
    if (!playing_.load(std::memory_order_relaxed))
      playing_.store(true, std::memory_order_relaxed);
    written_.store(written_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }
  // A key check found nothing written since the previous one: the program is not playing.
  void stopped() {
    if (playing_.load(std::memory_order_relaxed))
      playing_.store(false, std::memory_order_relaxed);
  }

  bool playing() const { return playing_.load(std::memory_order_relaxed); }
  std::uint64_t written() const { return written_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> playing_{false};
  std::atomic<std::uint64_t> written_{0};
};

// The port's part of the window's title: where the bytes go and, while the program plays, the
// pass frequency: the pace set, else the rate measured over each second of playing.
class PortStatus {
 public:
  using Clock = std::chrono::steady_clock;

  PortStatus(PortRoute route, const PortActivity& activity);

  std::string text(Clock::time_point now);

 private:
  PortRoute route_;
  const PortActivity& activity_;
  bool wasPlaying_ = false;
  Clock::time_point markTime_{};
  std::uint64_t markWritten_ = 0;
  std::optional<double> measured_;  // bytes a second over the last whole second of playing
};

}  // namespace keldrav
