// Port sink benchmarks: how closely --rate keeps each byte to its due time beside a bare loop
// that only watches the clock, and the record file's bytes per second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/command_line/options.h"
#include "host/port/port_clock.h"
#include "host/port/port_output.h"
#include "host/port/port_record.h"

namespace keldrav {
namespace {

constexpr int kPassLength = 299;  // the samples 21 to 319 of one pass

// One pass of a drawn signal: a ramp, as the pen leaves it.
std::vector<std::uint8_t> signalPass() {
  std::vector<std::uint8_t> pass(kPassLength);
  for (int i = 0; i < kPassLength; ++i) {
    pass[i] = static_cast<std::uint8_t>(20 + i * 160 / kPassLength);
  }
  return pass;
}

std::unique_ptr<PortOutput> openOrSkip(const Options& options, benchmark::State& state) {
  auto opened = openPortOutput(options);
  if (!opened) {
    state.SkipWithError(opened.error().line.c_str());
    return nullptr;
  }
  return std::move(*opened);
}

// How long each side of a paced comparison runs: KELDRAV_BENCH_PACE_SECONDS, 2 by default.
double pacedSeconds() {
  const char* given = std::getenv("KELDRAV_BENCH_PACE_SECONDS");
  const double seconds = given ? std::atof(given) : 2.0;
  return seconds > 0 ? seconds : 2.0;
}

using SteadyTime = std::chrono::steady_clock::time_point;

// The port as a seam: it keeps the time at which each byte reaches it.
class StampingPort final : public PortSink {
 public:
  explicit StampingPort(std::vector<SteadyTime>& stamps) : stamps_(stamps) {}
  void write(std::uint8_t) override { stamps_.push_back(std::chrono::steady_clock::now()); }

 private:
  std::vector<SteadyTime>& stamps_;
};

double threadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How the stamps of one side of the comparison kept to their schedule.
struct Timeliness {
  std::vector<double> lateMicroseconds;  // of every byte, against k/rate after the first
  std::size_t shortIntervals = 0;        // intervals under half the period
  std::size_t intervals = 0;
  double cpuSeconds = 0;
  double seconds = 0;

  void add(const std::vector<SteadyTime>& stamps, unsigned rate) {
    const double period = 1e6 / rate;
    for (std::size_t k = 0; k < stamps.size(); ++k) {
      using Micro = std::chrono::duration<double, std::micro>;
      lateMicroseconds.push_back(Micro(stamps[k] - stamps[0]).count() -
                                 static_cast<double>(k) * period);
      if (k > 0) {
        ++intervals;
        if (Micro(stamps[k] - stamps[k - 1]).count() < period / 2)
          ++shortIntervals;
      }
    }
    seconds += std::chrono::duration<double>(stamps.back() - stamps.front()).count();
  }

  double late(double share) {
    const auto at =
        lateMicroseconds.begin() +
        static_cast<std::ptrdiff_t>(share * static_cast<double>(lateMicroseconds.size() - 1));
    std::nth_element(lateMicroseconds.begin(), at, lateMicroseconds.end());
    return *at;
  }

  void report(benchmark::State& state, const std::string& side) {
    state.counters[side + "_late_p50_us"] = late(0.5);
    state.counters[side + "_late_p99_us"] = late(0.99);
    state.counters[side + "_late_p999_us"] = late(0.999);
    state.counters[side + "_late_max_us"] = late(1.0);
    state.counters[side + "_short_pct"] =
        100.0 * static_cast<double>(shortIntervals) / static_cast<double>(intervals);
    state.counters[side + "_cpu_pct"] = 100.0 * cpuSeconds / seconds;
  }
};

// --rate with no sound card, through the real pacing path (the fan-out, its pacer and the
// machine's clock) into a port that stamps each byte, a pass at a time as the player hands
// them over; beside it the bare loop, which only spins on the clock to each due time and
// stamps it. The two take turns in short stretches, so both see the same machine.
void BM_PacedRate(benchmark::State& state) {
  const auto rate = static_cast<unsigned>(state.range(0));
  constexpr int kTurns = 8;
  const auto bytesPerTurn =
      static_cast<std::size_t>(pacedSeconds() * rate / kTurns) / kPassLength * kPassLength +
      kPassLength;
  const auto pass = signalPass();
  std::vector<SteadyTime> stamps;
  stamps.reserve(bytesPerTurn);
  Timeliness paced;
  Timeliness bare;
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      std::vector<std::unique_ptr<PortSink>> sinks;
      sinks.push_back(std::make_unique<StampingPort>(stamps));
      PortOutput output(std::move(sinks), std::make_unique<PortPacer>(rate, steadyPortClock()));
      stamps.clear();
      double cpu = threadCpuSeconds();
      for (std::size_t at = 0; at < bytesPerTurn; at += kPassLength)
        output.write(std::span<const std::uint8_t>(pass));
      paced.cpuSeconds += threadCpuSeconds() - cpu;
      paced.add(stamps, rate);

      stamps.clear();
      cpu = threadCpuSeconds();
      const SteadyTime start = std::chrono::steady_clock::now();
      for (std::size_t k = 0; k < bytesPerTurn; ++k) {
        const auto due = start + std::chrono::nanoseconds(std::uint64_t{k} * 1'000'000'000 / rate);
        while (std::chrono::steady_clock::now() < due) {
        }
        stamps.push_back(std::chrono::steady_clock::now());
      }
      bare.cpuSeconds += threadCpuSeconds() - cpu;
      bare.add(stamps, rate);
    }
  }
  state.counters["rate_hz"] =
      static_cast<double>(paced.lateMicroseconds.size() - kTurns) / paced.seconds;
  paced.report(state, "keldrav");
  bare.report(state, "bare");
}
BENCHMARK(BM_PacedRate)
    ->ArgName("hz")
    ->Arg(8000)
    ->Arg(44100)
    ->Arg(192000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A record file in a fresh temporary directory, removed afterwards.
class BenchFile {
 public:
  explicit BenchFile(const char* name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "keldrav-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
    }
    path_ = (dir_ / name).string();
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

const char* recordName(const benchmark::State& state) {
  return state.range(0) != 0 ? "take.wav" : "take.bin";
}

// Enough passes to measure, few enough to stay far below the 1 GiB limit (about 300 MB).
constexpr benchmark::IterationCount kRecordPasses = 1 << 20;

// Each pass straight into the record sink, as a span.
void BM_RecordPasses(benchmark::State& state) {
  BenchFile file(recordName(state));
  auto opened = PortRecord::open(file.path(), {}, steadyPortClock(), std::cerr);
  if (!opened) {
    state.SkipWithError(opened.error().line.c_str());
    return;
  }
  auto& record = **opened;
  const auto pass = signalPass();
  for (auto _ : state) {
    record.write(std::span<const std::uint8_t>(pass));
  }
  state.SetBytesProcessed(state.iterations() * kPassLength);
}
BENCHMARK(BM_RecordPasses)->ArgName("wav")->Arg(0)->Arg(1)->Iterations(kRecordPasses);

// The same passes into the same kind of sink, through the fan-out the machine uses.
void BM_RecordPortOutput(benchmark::State& state) {
  BenchFile file(recordName(state));
  Options options;
  options.port = "none";
  options.recordFile = file.path();
  auto output = openOrSkip(options, state);
  if (!output) {
    return;
  }
  const auto pass = signalPass();
  for (auto _ : state) {
    output->write(std::span<const std::uint8_t>(pass));
  }
  state.SetBytesProcessed(state.iterations() * kPassLength);
}
BENCHMARK(BM_RecordPortOutput)->ArgName("wav")->Arg(0)->Arg(1)->Iterations(kRecordPasses);

}  // namespace
}  // namespace keldrav
