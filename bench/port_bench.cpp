// SPDX-License-Identifier: GPL-2.0-or-later
// Port sink benchmarks: how closely --rate keeps each byte to its due time, and at what cost
// of processor time, beside the smallest loops that pace the same bytes; and the record
// file's bytes per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/port/gpio_port.h"
#include "host/port/port_clock.h"
#include "host/port/port_record.h"
#include "host/port/port_start.h"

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

std::unique_ptr<PortOutput> openOrSkip(const PortSettings& settings, benchmark::State& state) {
  auto opened = openPortOutput(settings);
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

// The port as a seam: it keeps the time at which each byte reaches it, and whether the
// writing thread ran at real-time priority then.
class StampingPort final : public PortSink {
 public:
  StampingPort(std::vector<SteadyTime>& stamps, bool heard, bool& realTime)
      : stamps_(stamps), heard_(heard), realTime_(realTime) {}
  void write(std::uint8_t) override {
    stamps_.push_back(std::chrono::steady_clock::now());
    if (stamps_.size() == 2)
      realTime_ = sched_getscheduler(0) == SCHED_FIFO;
  }
  TimingHeard timingHeard() const override {
    return heard_ ? TimingHeard::EachByte : TimingHeard::No;
  }

 private:
  std::vector<SteadyTime>& stamps_;
  bool heard_;
  bool& realTime_;
};

// A GPIO chip as the same seam: the GPIO port's own requests, and each set of the lines
// stamped as the port's byte would be.
class StampingGpio final : public GpioSystem {
 public:
  StampingGpio(std::vector<SteadyTime>& stamps, bool& realTime)
      : stamps_(stamps), realTime_(realTime) {}
  int open(const std::string&) override { return 3; }
  int chipInfo(int, gpiochip_info& info) override {
    info.lines = 32;
    return 0;
  }
  int lineInfo(int, gpio_v2_line_info&) override { return 0; }
  int requestLines(int, gpio_v2_line_request& request) override {
    request.fd = 4;
    return 0;
  }
  int setValues(int, gpio_v2_line_values&) override {
    stamps_.push_back(std::chrono::steady_clock::now());
    if (stamps_.size() == 2)
      realTime_ = sched_getscheduler(0) == SCHED_FIFO;
    return 0;
  }
  int close(int) override { return 0; }
  std::optional<std::string> ownerGroup(const std::string&) override { return std::nullopt; }

 private:
  std::vector<SteadyTime>& stamps_;
  bool& realTime_;
};

// The port of one side: a stamping ppdev-like port, or the GPIO port on a stamping chip.
std::unique_ptr<PortSink> stampingPort(bool gpio, std::vector<SteadyTime>& stamps, bool heard,
                                       bool& realTime) {
  if (!gpio)
    return std::make_unique<StampingPort>(stamps, heard, realTime);
  auto opened = GpioPort::open(GpioLines{"/dev/gpiochip0", {5, 6, 13, 19, 26, 16, 20, 21}},
                               std::make_unique<StampingGpio>(stamps, realTime), std::cerr);
  return std::move(*opened);
}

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

void sleepOnClock(SteadyTime until) {
  const auto end =
      std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count();
  const timespec wake{static_cast<time_t>(end / 1'000'000'000),
                      static_cast<long>(end % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

// The loops beside keldrav, each stamping byte k at its due time k/rate after the start: the
// bare loop only spins on the clock; the sleep-then-spin loop sleeps until 100 µs before each
// due time and spins the rest, at real-time priority where keldrav had it; the pass sleeper
// sleeps until each pass's last byte is due and stamps the pass.
enum class Loop { Bare, SleepThenSpin, PassSleeper };

void stampByLoop(Loop loop, unsigned rate, std::size_t bytes, std::vector<SteadyTime>& stamps) {
  const SteadyTime start = std::chrono::steady_clock::now();
  for (std::size_t k = 0; k < bytes; ++k) {
    const auto due = start + std::chrono::nanoseconds(std::uint64_t{k} * 1'000'000'000 / rate);
    if (loop == Loop::PassSleeper) {
      if (k % kPassLength == 0) {
        const std::uint64_t last = std::min<std::uint64_t>(k + kPassLength, bytes) - 1;
        sleepOnClock(start + std::chrono::nanoseconds(last * 1'000'000'000 / rate));
      }
      stamps.push_back(std::chrono::steady_clock::now());
      continue;
    }
    if (loop == Loop::SleepThenSpin &&
        due - std::chrono::steady_clock::now() > std::chrono::microseconds(100)) {
      sleepOnClock(due - std::chrono::microseconds(100));
    }
    while (std::chrono::steady_clock::now() < due) {
    }
    stamps.push_back(std::chrono::steady_clock::now());
  }
}

// SCHED_FIFO at the pacing thread's priority for the life of the object, where granted.
class RealTimeStretch {
 public:
  explicit RealTimeStretch(bool wanted) {
    sched_param param{};
    param.sched_priority = 10;
    raised_ = wanted && pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
  }
  ~RealTimeStretch() {
    if (raised_) {
      sched_param param{};
      pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    }
  }
  RealTimeStretch(const RealTimeStretch&) = delete;
  RealTimeStretch& operator=(const RealTimeStretch&) = delete;

 private:
  bool raised_ = false;
};

// --rate with no sound card, through the real pacing path (the fan-out, its pacer and the
// machine's clock) into a port that stamps each byte, a pass at a time as the player hands
// them over; the port hears the timing (a DAC) or not (a regular file); with gpio it is the
// GPIO port, each byte one set of its lines. Beside it, for a port
// that hears it, the bare loop and the sleep-then-spin loop at the priority keldrav got; for one
// that does not, the pass sleeper. They take turns in short stretches, so all see the same
// machine. rt says whether keldrav's thread ran at real-time priority (granted as root or
// within RLIMIT_RTPRIO; refused to an unprivileged user).
void BM_PacedRate(benchmark::State& state) {
  const auto rate = static_cast<unsigned>(state.range(0));
  const bool heard = state.range(1) != 0;
  const bool gpio = state.range(2) != 0;
  constexpr int kTurns = 8;
  const auto bytesPerTurn =
      static_cast<std::size_t>(pacedSeconds() * rate / kTurns) / kPassLength * kPassLength +
      kPassLength;
  const auto pass = signalPass();
  std::vector<SteadyTime> stamps;
  stamps.reserve(bytesPerTurn);
  Timeliness paced;
  std::vector<std::pair<Loop, Timeliness>> loops;
  if (heard) {
    loops = {{Loop::Bare, {}}, {Loop::SleepThenSpin, {}}};
  } else {
    loops = {{Loop::PassSleeper, {}}};
  }
  bool realTime = false;
  // One fan-out for every turn, as a run has one: its clock learns how late its sleeps wake.
  std::vector<std::unique_ptr<PortSink>> sinks;
  sinks.push_back(stampingPort(gpio, stamps, heard, realTime));
  PortOutput output(
      std::move(sinks),
      std::make_unique<PortPacer>(rate, steadyPortClock(),
                                  heard ? PortPacer::Timing::Exact : PortPacer::Timing::Coarse));
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      stamps.clear();
      double cpu = threadCpuSeconds();
      for (std::size_t at = 0; at < bytesPerTurn; at += kPassLength)
        output.write(std::span<const std::uint8_t>(pass));
      paced.cpuSeconds += threadCpuSeconds() - cpu;
      paced.add(stamps, rate);
      output.idle();

      for (auto& [loop, timeliness] : loops) {
        RealTimeStretch priority(loop == Loop::SleepThenSpin && realTime);
        stamps.clear();
        cpu = threadCpuSeconds();
        stampByLoop(loop, rate, bytesPerTurn, stamps);
        timeliness.cpuSeconds += threadCpuSeconds() - cpu;
        timeliness.add(stamps, rate);
      }
    }
  }
  state.counters["rate_hz"] =
      static_cast<double>(paced.lateMicroseconds.size() - kTurns) / paced.seconds;
  state.counters["rt"] = realTime ? 1 : 0;
  paced.report(state, "keldrav");
  for (auto& [loop, timeliness] : loops) {
    const char* side = loop == Loop::Bare            ? "bare"
                       : loop == Loop::SleepThenSpin ? "sleepspin"
                                                     : "passsleeper";
    timeliness.report(state, side);
  }
}
BENCHMARK(BM_PacedRate)
    ->ArgNames({"hz", "heard", "gpio"})
    ->ArgsProduct({{1000, 4000, 5000, 8000, 44100, 192000, 1000000}, {1}, {0}})
    ->ArgsProduct({{8000, 44100}, {0}, {0}})
    ->ArgsProduct({{8000, 44100, 192000, 1000000}, {1}, {1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The round trip of one GPIO set request into the kernel, the floor under each byte's cost on
// the lines: no chip here, so /dev/null answers it (refused, as a chip's own work is not done),
// through the GPIO port's system calls and, beside them, the bare ioctl.
void BM_GpioSetValuesCall(benchmark::State& state) {
  const bool bare = state.range(0) != 0;
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const auto system = linuxGpioSystem();
  gpio_v2_line_values values{};
  values.mask = 0xFF;
  for (auto _ : state) {
    values.bits = (values.bits + 1) & 0xFF;
    benchmark::DoNotOptimize(bare ? ::ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &values)
                                  : system->setValues(fd, values));
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GpioSetValuesCall)->ArgName("bare")->Arg(0)->Arg(1);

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
  PortSettings settings;
  settings.port = "none";
  settings.recordFile = file.path();
  auto output = openOrSkip(settings, state);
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
