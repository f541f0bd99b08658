// Port sink benchmarks: the rate and write-time jitter that --rate achieves, and the record
// file's bytes per second written by a bare loop and through the port fan-out side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

constexpr unsigned kPacedRate = 44100;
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

// How long the paced run lasts: KELDRAV_BENCH_PACE_SECONDS, 2 by default.
double pacedSeconds() {
  const char* given = std::getenv("KELDRAV_BENCH_PACE_SECONDS");
  const double seconds = given ? std::atof(given) : 2.0;
  return seconds > 0 ? seconds : 2.0;
}

// --rate=44100 with no sound card: every write time is compared with its due time k/rate
// after the first byte.
void BM_PacedRate(benchmark::State& state) {
  Options options;
  options.port = "none";
  options.rate = kPacedRate;
  const auto pass = signalPass();
  const auto count = static_cast<std::size_t>(pacedSeconds() * kPacedRate);
  std::vector<std::chrono::steady_clock::time_point> times(count);
  for (auto _ : state) {
    auto output = openOrSkip(options, state);
    if (!output) {
      return;
    }
    for (std::size_t k = 0; k < count; ++k) {
      output->write(pass[k % pass.size()]);
      times[k] = std::chrono::steady_clock::now();
    }
  }
  using Micro = std::chrono::duration<double, std::micro>;
  const double span = std::chrono::duration<double>(times.back() - times.front()).count();
  double lateSum = 0;
  double lateSquares = 0;
  double lateMax = 0;
  double intervalSquares = 0;
  const double interval = 1e6 / kPacedRate;
  for (std::size_t k = 0; k < count; ++k) {
    const double late = Micro(times[k] - times[0]).count() - static_cast<double>(k) * interval;
    lateSum += late;
    lateSquares += late * late;
    lateMax = std::max(lateMax, late);
    if (k > 0) {
      const double off = Micro(times[k] - times[k - 1]).count() - interval;
      intervalSquares += off * off;
    }
  }
  const auto n = static_cast<double>(count);
  state.counters["rate_hz"] = static_cast<double>(count - 1) / span;
  state.counters["late_mean_us"] = lateSum / n;
  state.counters["late_rms_us"] = std::sqrt(lateSquares / n);
  state.counters["late_max_us"] = lateMax;
  state.counters["interval_jitter_us"] = std::sqrt(intervalSquares / (n - 1));
}
BENCHMARK(BM_PacedRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// The baseline: a bare loop writing each pass straight into the record sink.
void BM_RecordBareLoop(benchmark::State& state) {
  BenchFile file(recordName(state));
  auto opened = PortRecord::open(file.path(), {}, steadyPortClock(), std::cerr);
  if (!opened) {
    state.SkipWithError(opened.error().line.c_str());
    return;
  }
  auto& record = **opened;
  const auto pass = signalPass();
  for (auto _ : state) {
    for (std::uint8_t value : pass) {
      record.write(value);
    }
  }
  state.SetBytesProcessed(state.iterations() * kPassLength);
}
BENCHMARK(BM_RecordBareLoop)->ArgName("wav")->Arg(0)->Arg(1)->Iterations(kRecordPasses);

// The same bytes into the same kind of sink, through the fan-out the machine uses.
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
    for (std::uint8_t value : pass) {
      output->write(value);
    }
  }
  state.SetBytesProcessed(state.iterations() * kPassLength);
}
BENCHMARK(BM_RecordPortOutput)->ArgName("wav")->Arg(0)->Arg(1)->Iterations(kRecordPasses);

}  // namespace
}  // namespace keldrav
