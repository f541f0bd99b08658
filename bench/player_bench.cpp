// SPDX-License-Identifier: GPL-2.0-or-later
// The player and the pen at full speed, on the host's own machine with a keyboard that finds
// no key until the last pass: the player's bytes per second into a memory sink and into the
// record file, each beside the smallest honest loop doing the same job (each pass written
// through the same machine into the same sink, then one key check through the same machine),
// and the pen's passes per second with no key.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "console/screen.h"
#include "drawn_signal.h"
#include "editor/pen.h"
#include "host/machine/host_machine.h"
#include "host/port/port_clock.h"
#include "host/port/port_record.h"
#include "pc/video_memory.h"
#include "playback/port_player.h"

namespace keldrav {
namespace {

// Keeps the last pass's bytes, copied at once: the cheapest sink there is.
class MemorySink : public PortSink {
 public:
  void write(std::uint8_t value) override { bytes_[0] = value; }
  void write(std::span<const std::uint8_t> values) override {
    std::memcpy(bytes_.data(), values.data(), std::min(values.size(), bytes_.size()));
    benchmark::DoNotOptimize(bytes_.data());
  }

 private:
  std::array<std::uint8_t, 299> bytes_{};
};

// A keyboard that finds no key for a given number of checks, then Esc.
class BenchKeys : public KeySource {
 public:
  void startRun(long emptyChecks) { emptyChecks_ = emptyChecks; }
  KeyState checkKey(bool) override {
    return emptyChecks_-- > 0 ? KeyState::Empty : KeyState::Waiting;
  }
  KeyPress takeKey() override { return {27, 1}; }
  void discardKeys() override {}

 private:
  long emptyChecks_ = 0;
};

// The host's machine with that keyboard and the given port sink, installed for the program.
class BenchHost {
 public:
  explicit BenchHost(PortSink& sink) : host_(true, true) {
    host_.useKeys(keys_);
    host_.usePort(&sink);
    installMachine(host_);
    resetVideoState();
    setGraphicsMode();
  }
  void startRun(long emptyChecks) { keys_.startRun(emptyChecks); }

 private:
  BenchKeys keys_;
  HostMachine host_;
};

constexpr long kPasses = 20000;

// Seconds taken by the player for kPasses passes, and by the bare loop: each pass handed to
// the machine's port, then the key check that ends it at Esc.
void comparePlayerWithBareLoop(benchmark::State& state, PortSink& sink) {
  BenchHost bench(sink);
  SampleBuffer buffer = drawnSignal();
  std::vector<std::uint8_t> bytes;
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    bytes.push_back(*portByte(buffer[index]));
  }
  using Clock = std::chrono::steady_clock;
  double playerSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    bench.startRun(kPasses - 1);
    const auto start = Clock::now();
    playSignal(buffer);
    const auto played = Clock::now();
    bench.startRun(kPasses - 1);
    Machine& port = machine();
    for (;;) {
      port.writePortBytes(kPrinterDataPort, bytes);
      if (port.checkKey() == KeyState::Waiting && port.takeKey().character == 27)
        break;
    }
    const auto bare = Clock::now();
    playerSeconds += std::chrono::duration<double>(played - start).count();
    bareSeconds += std::chrono::duration<double>(bare - played).count();
  }
  const double totalBytes = static_cast<double>(state.iterations()) * kPasses * 299;
  state.counters["player_bytes_per_s"] = totalBytes / playerSeconds;
  state.counters["bare_bytes_per_s"] = totalBytes / bareSeconds;
  state.counters["player_to_bare_ratio"] = bareSeconds / playerSeconds;
}

void BM_PlayerIntoMemory(benchmark::State& state) {
  MemorySink sink;
  comparePlayerWithBareLoop(state, sink);
}
BENCHMARK(BM_PlayerIntoMemory)->Unit(benchmark::kMillisecond);

void BM_PlayerIntoRecord(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "keldrav-bench-player.raw";
  auto opened = PortRecord::open(path.string(), {}, steadyPortClock(), std::cerr);
  if (!opened) {
    state.SkipWithError(opened.error().line.c_str());
    return;
  }
  comparePlayerWithBareLoop(state, **opened);
  opened->reset();
  std::filesystem::remove(path);
}
// Few iterations: each writes about 12 MB, and the file must stay far below the 1 GiB limit.
BENCHMARK(BM_PlayerIntoRecord)->Iterations(20)->Unit(benchmark::kMillisecond);

// The pen resting: every pass polls, redraws its pixel and stores its sample.
void BM_PenPassesWithNoKey(benchmark::State& state) {
  MemorySink sink;
  BenchHost bench(sink);
  SampleBuffer buffer;
  constexpr long kPenPasses = 200000;
  for (auto _ : state) {
    bench.startRun(kPenPasses);
    runPen(buffer);
  }
  state.counters["passes_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPenPasses, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PenPassesWithNoKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace keldrav
