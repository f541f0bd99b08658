// The player and the pen at full speed: the player's bytes per second into a memory sink and
// into the record file, each against a bare loop writing the same bytes into the same sink,
// and the pen's passes per second with no key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "console/screen.h"
#include "drawn_signal.h"
#include "editor/pen.h"
#include "host/port/port_clock.h"
#include "host/port/port_record.h"
#include "pc/machine.h"
#include "pc/video_memory.h"
#include "playback/port_player.h"

namespace keldrav {
namespace {

// Keeps the last pass's bytes: the cheapest sink there is.
class MemorySink : public PortSink {
 public:
  void write(std::uint8_t value) override {
    bytes_[position_] = value;
    position_ = (position_ + 1) % bytes_.size();
  }

 private:
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(299);
  std::size_t position_ = 0;
};

// A machine whose keyboard finds no key for a given number of checks, then Esc.
class BenchMachine : public Machine {
 public:
  explicit BenchMachine(PortSink& sink) : sink_(sink) { installMachine(*this); }
  void startRun(long quietChecks) { quietChecks_ = quietChecks; }

  KeyState checkKey() override { return quietChecks_-- > 0 ? KeyState::Empty : KeyState::Waiting; }
  KeyPress takeKey() override { return {27, 1}; }
  void discardKeys() override {}
  void bell() override {}
  bool stdinIsConsole() override { return true; }
  std::optional<std::uint8_t> readStdinByte() override { return std::nullopt; }
  bool stdoutIsConsole() override { return true; }
  void writeStdout(std::uint8_t) override {}
  void writePortBytes(std::uint16_t, std::span<const std::uint8_t> values) override {
    sink_.write(values);
  }
  FileServices& files() override { std::abort(); }  // playing and drawing open no file

 private:
  PortSink& sink_;
  long quietChecks_ = 0;
};

constexpr long kPasses = 20000;

// Seconds taken by the player for kPasses passes, and by two bare loops writing the same bytes
// into the same sink: one write per byte, as a port is written, and one write per pass, as the
// player hands its passes to the host.
void comparePlayerWithBareLoop(benchmark::State& state, PortSink& sink) {
  BenchMachine bench(sink);
  resetVideoState();
  setGraphicsMode();
  SampleBuffer buffer = drawnSignal();
  std::vector<std::uint8_t> bytes;
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    bytes.push_back(*portByte(buffer[index]));
  }
  using Clock = std::chrono::steady_clock;
  double playerSeconds = 0;
  double byteLoopSeconds = 0;
  double passLoopSeconds = 0;
  for (auto _ : state) {
    bench.startRun(kPasses - 1);
    const auto start = Clock::now();
    playSignal(buffer);
    const auto played = Clock::now();
    for (long passes = 0; passes < kPasses; ++passes) {
      for (std::uint8_t byte : bytes)
        sink.write(byte);
      benchmark::ClobberMemory();
    }
    const auto byteLoop = Clock::now();
    for (long passes = 0; passes < kPasses; ++passes) {
      sink.write(std::span<const std::uint8_t>(bytes));
      benchmark::ClobberMemory();
    }
    const auto passLoop = Clock::now();
    playerSeconds += std::chrono::duration<double>(played - start).count();
    byteLoopSeconds += std::chrono::duration<double>(byteLoop - played).count();
    passLoopSeconds += std::chrono::duration<double>(passLoop - byteLoop).count();
  }
  const double totalBytes = static_cast<double>(state.iterations()) * kPasses * 299;
  state.counters["player_bytes_per_s"] = totalBytes / playerSeconds;
  state.counters["bare_bytes_per_s"] = totalBytes / byteLoopSeconds;
  state.counters["player_to_bare_ratio"] = byteLoopSeconds / playerSeconds;
  state.counters["player_to_pass_loop_ratio"] = passLoopSeconds / playerSeconds;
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
BENCHMARK(BM_PlayerIntoRecord)->Unit(benchmark::kMillisecond);

// The pen resting: every pass polls, redraws its pixel and stores its sample.
void BM_PenPassesWithNoKey(benchmark::State& state) {
  MemorySink sink;
  BenchMachine bench(sink);
  resetVideoState();
  setGraphicsMode();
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
