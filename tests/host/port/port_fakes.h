// SPDX-License-Identifier: GPL-2.0-or-later
// Stand-ins for the port sinks' machine parts: a clock that only moves when told or slept on,
// a ppdev driver and a GPIO chip that log their calls, and a temporary directory for record
// files.
#pragma once

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/port/gpio_port.h"
#include "host/port/port_clock.h"
#include "host/port/ppdev_port.h"

namespace keldrav::port_testing {

// Shared with the test, since the clock itself belongs to the unit under test.
struct FakeTime {
  PortClock::TimePoint now{};
  std::vector<PortClock::TimePoint> sleeps;        // every wake time asked for
  std::vector<PortClock::TimePoint> coarseSleeps;  // and of the coarse sleeps
  std::vector<std::string>* log = nullptr;  // when set, sleeps and priority changes are logged

  void advance(std::chrono::nanoseconds step) { now += step; }
};

class FakePortClock final : public PortClock {
 public:
  explicit FakePortClock(FakeTime& time) : time_(time) {}
  TimePoint now() override { return time_.now; }
  void sleepUntil(TimePoint wake) override {
    time_.sleeps.push_back(wake);
    if (time_.log) {
      time_.log->push_back("sleep");
    }
    if (wake > time_.now) {
      time_.now = wake;
    }
  }
  void sleepCoarselyUntil(TimePoint wake) override {
    time_.coarseSleeps.push_back(wake);
    if (time_.log) {
      time_.log->push_back("coarse sleep");
    }
    if (wake > time_.now) {
      time_.now = wake;
    }
  }
  void raisePriority(std::chrono::nanoseconds period) override {
    if (time_.log)
      time_.log->push_back("raise every " + std::to_string(period.count()) + " ns");
  }
  void lowerPriority() override {
    if (time_.log)
      time_.log->push_back("lower");
  }

 private:
  FakeTime& time_;
};

// The calls a fake ppdev driver saw, and the one call that is made to fail.
struct PpdevLog {
  std::vector<std::string> calls;
  std::string failing;  // "open", "claim", "datadir" or "data"
  int error = 0;        // its errno
};

class FakePpdev final : public PpdevSystem {
 public:
  static constexpr int kFd = 7;
  explicit FakePpdev(PpdevLog& log) : log_(log) {}

  int open(const std::string& path) override {
    log_.calls.push_back("open " + path);
    return result("open", kFd);
  }
  int ioctl(int fd, unsigned long request, void* argument) override {
    const std::string on = fd == kFd ? "" : " on a wrong descriptor";
    if (request == PPCLAIM) {
      log_.calls.push_back("claim" + on);
      return result("claim", 0);
    }
    if (request == PPDATADIR) {
      log_.calls.push_back("datadir " + std::to_string(*static_cast<int*>(argument)) + on);
      return result("datadir", 0);
    }
    if (request == PPWDATA) {
      log_.calls.push_back("data " + std::to_string(*static_cast<unsigned char*>(argument)) + on);
      return result("data", 0);
    }
    if (request == PPRELEASE) {
      log_.calls.push_back("release" + on);
      return 0;
    }
    log_.calls.push_back("ioctl " + std::to_string(request) + on);
    return 0;
  }
  int close(int fd) override {
    log_.calls.push_back(fd == kFd ? "close" : "close of a wrong descriptor");
    return 0;
  }

 private:
  int result(const std::string& call, int success) const {
    return log_.failing == call ? -log_.error : success;
  }
  PpdevLog& log_;
};

// A GPIO chip's lines, the calls a fake GPIO system saw, and the one call made to fail.
struct GpioLog {
  std::vector<std::string> calls;
  std::string failing;  // "open", "chip info", "request" or "set"
  int error = 0;        // its errno
  std::uint32_t lineCount = 32;
  struct Holder {
    std::uint32_t offset;
    std::string name;      // the line's name on the chip
    std::string consumer;  // what holds it
  };
  std::vector<Holder> used;                   // lines held by others
  std::optional<std::string> group = "gpio";  // that owns the chip
};

class FakeGpio final : public GpioSystem {
 public:
  static constexpr int kChipFd = 7;
  static constexpr int kLinesFd = 9;
  explicit FakeGpio(GpioLog& log) : log_(log) {}

  int open(const std::string& path) override {
    log_.calls.push_back("open " + path);
    return result("open", kChipFd);
  }
  int chipInfo(int chip, gpiochip_info& info) override {
    log_.calls.push_back("chip info" + on(chip, kChipFd));
    info.lines = log_.lineCount;
    return result("chip info", 0);
  }
  int lineInfo(int chip, gpio_v2_line_info& info) override {
    log_.calls.push_back("line info " + std::to_string(info.offset) + on(chip, kChipFd));
    for (const auto& holder : log_.used) {
      if (holder.offset == info.offset) {
        info.flags = GPIO_V2_LINE_FLAG_USED;
        // Filled to the field's last byte when the name is that long: no terminating zero.
        std::memcpy(info.name, holder.name.data(), std::min(holder.name.size(), sizeof info.name));
        std::memcpy(info.consumer, holder.consumer.data(),
                    std::min(holder.consumer.size(), sizeof info.consumer));
      }
    }
    return 0;
  }
  int requestLines(int chip, gpio_v2_line_request& request) override {
    std::string call = "request";
    for (std::uint32_t i = 0; i < request.num_lines; ++i)
      call += (i == 0 ? " " : ",") + std::to_string(request.offsets[i]);
    call += request.config.flags == GPIO_V2_LINE_FLAG_OUTPUT
                ? " output"
                : " flags " + std::to_string(request.config.flags);
    call += " attributes " + std::to_string(request.config.num_attrs);
    call += " consumer " + std::string(request.consumer, strnlen(request.consumer, 32));
    log_.calls.push_back(call + on(chip, kChipFd));
    request.fd = kLinesFd;
    return result("request", 0);
  }
  int setValues(int lines, gpio_v2_line_values& values) override {
    log_.calls.push_back("set " + std::to_string(values.bits) + " mask " +
                         std::to_string(values.mask) + on(lines, kLinesFd));
    return result("set", 0);
  }
  int close(int fd) override {
    log_.calls.push_back(fd == kChipFd    ? "close chip"
                         : fd == kLinesFd ? "release lines"
                                          : "close of a wrong descriptor");
    return 0;
  }
  std::optional<std::string> ownerGroup(const std::string&) override { return log_.group; }

 private:
  static std::string on(int fd, int expected) {
    return fd == expected ? "" : " on a wrong descriptor";
  }
  int result(const std::string& call, int success) const {
    return log_.failing == call ? -log_.error : success;
  }
  GpioLog& log_;
};

// A fresh directory for the files of one test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keldrav-port-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets environment variables for the life of a test and puts the old values back.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  // The sound card becomes SDL's disk driver, which writes the samples it plays to path.
  void useDiskAudio(const std::string& path) {
    set("SDL_AUDIODRIVER", "disk");
    set("SDL_DISKAUDIOFILE", path);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The samples a disk audio file holds once the silence (0x80 in 8-bit unsigned) the card
// played around and between the queued samples is left out.
inline std::vector<std::uint8_t> withoutSilence(const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> heard;
  for (std::uint8_t sample : samples) {
    if (sample != 0x80) {
      heard.push_back(sample);
    }
  }
  return heard;
}

// Counts the lines written to a diagnostics stream.
inline int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines;
}

}  // namespace keldrav::port_testing
