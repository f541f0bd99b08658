// SPDX-License-Identifier: GPL-2.0-or-later
// The record file of --record: every port byte, raw or as the samples of a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/port_samples.h"
#include "host/machine/port_sink.h"
#include "host/port/port_clock.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

// A name ending in .wav, in any case, records a WAV file.
bool isWavName(const std::string& path);

class PortRecord final : public PortSink {
 public:
  static constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 30;  // 1 GiB
  static constexpr std::uint32_t kWavHeaderSize = keldrav::kWavHeaderSize;

  struct Settings {
    unsigned rate = kDefaultPortRate;  // the WAV sample rate, and how often the clock is looked at
    std::uint64_t sizeLimit = kSizeLimit;  // the file stops growing here
  };

  // Creates (or empties) the file, "-" being the standard output; the start-up error line
  // when it cannot. warnings
  // receives the lines about a full or failing file; the clock times the periodic flushes.
  static StartResult<std::unique_ptr<PortRecord>> open(const std::string& path,
                                                       const Settings& settings,
                                                       std::unique_ptr<PortClock> clock,
                                                       Warnings warnings);

  // Writes what is buffered and leaves the WAV header right.
  ~PortRecord() override;
  PortRecord(const PortRecord&) = delete;
  PortRecord& operator=(const PortRecord&) = delete;

  void write(std::uint8_t value) override;
  void write(std::span<const std::uint8_t> values) override;
  // A pipe, a FIFO, a terminal or a device may have a reader playing the bytes as they come;
  // a regular file, a disk or /dev/null keeps or drops them whatever their timing.
  TimingHeard timingHeard() const override {
    return stream_ ? TimingHeard::InBlocks : TimingHeard::No;
  }
  // A stream's reader gets the buffered bytes now; a file keeps them for its next flush.
  void handOn() override;

  // Sends the buffered bytes to the file and brings the WAV sizes up to date, so a run that
  // is killed leaves a readable file. Also done about once a second; a full buffer only sends the
  // bytes.
  void flush();

 private:
  PortRecord(std::string path, bool wav, const Settings& settings, int fd,
             std::unique_ptr<PortClock> clock, Warnings warnings);

  void checkClock();
  // The buffered bytes to the file, without the WAV sizes; false once the file has failed.
  bool writeBuffer();
  void reachLimit();
  bool writeAll(const std::uint8_t* bytes, std::size_t count);
  bool writeWavSizes(std::uint32_t riffSize, std::uint32_t dataSize);
  void stopOnError(int error);
  void finish();

  std::string path_;
  bool wav_;
  int fd_;
  std::unique_ptr<PortClock> clock_;
  Warnings warnings_;
  std::uint64_t sizeLimit_;
  std::uint64_t dataLimit_;   // bytes of port data the file may hold
  std::uint64_t data_ = 0;    // bytes of port data taken, in the file or buffered
  std::uint64_t inFile_ = 0;  // bytes written to the file, the WAV header's among them
  std::vector<std::uint8_t> buffer_;
  std::size_t bufferEnd_;  // where the buffer counts as full
  std::size_t buffered_ = 0;
  std::uint64_t clockEvery_;  // bytes between two looks at the clock
  std::uint64_t untilClock_;
  PortClock::TimePoint lastFlush_;
  bool stopped_ = false;   // full or failed: further bytes are dropped
  bool failed_ = false;    // the file could not be written: it is left alone
  bool seekable_ = false;  // a regular file, whose WAV sizes are kept right in place
  bool blocking_ = true;   // the standard output as it was given, which may block
  bool stream_ = true;     // someone may read the bytes as they come
};

}  // namespace keldrav
