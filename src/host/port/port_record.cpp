// SPDX-License-Identifier: GPL-2.0-or-later
// The record file: port bytes buffered into a raw or WAV file that stops growing at its size
// limit, with the WAV sizes kept right as it grows.
#include "host/port/port_record.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/process/end_request.h"
#include "host/process/termination_signals.h"

namespace keldrav {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::chrono::seconds kFlushEvery{1};

// One 4-byte header field in place; errno tells why when it fails.
bool writeFieldAt(int fd, const std::uint8_t* field, off_t offset) {
  const ssize_t written = ::pwrite(fd, field, 4, offset);
  if (written >= 0 && written != 4) {
    errno = EIO;
  }
  return written == 4;
}

std::string sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t gib = std::uint64_t{1} << 30;
  if (bytes % gib == 0) {
    return std::to_string(bytes / gib) + " GiB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool isWavName(const std::string& path) {
  constexpr std::string_view suffix = ".wav";
  if (path.size() < suffix.size()) {
    return false;
  }
  return std::equal(
      suffix.begin(), suffix.end(), path.end() - suffix.size(),
      [](char lower, char c) { return lower == std::tolower(static_cast<unsigned char>(c)); });
}

namespace {

// Opens the record file, without blocking: a stream's writes then never wait for its reader
// but in a wait that a termination signal ends. A named pipe with no reader yet is waited for,
// with a line saying so. Gives -1 with errno when the file cannot be opened.
int openRecordFile(const std::string& path, Warnings warnings) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool told = false;
  for (;;) {
    const int fd = ::open(path.c_str(), kFlags, 0666);
    if (fd >= 0)
      return fd;
    struct stat status {};
    const int error = errno;
    if ((error != ENXIO && error != EINTR) || ::stat(path.c_str(), &status) != 0 ||
        !S_ISFIFO(status.st_mode)) {
      errno = error;
      return -1;  // ENXIO of anything but a named pipe is a device that is not there
    }
    if (const int signal = pendingTerminationSignal())
      endBySignal(signal);
    if (!told) {
      warnings << "keldrav: waiting for a reader of " << printableLine(path) << '\n';
      told = true;
    }
    ::usleep(20'000);
  }
}

// The standard output as a descriptor of the record's own. A pipe or a terminal is opened
// afresh, without blocking, where the system allows: setting that on the descriptor shared
// with the shell would change it for every other program writing there.
int openStandardOutput() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) == 0 && !S_ISREG(status.st_mode)) {
    const std::string self = "/proc/self/fd/" + std::to_string(STDOUT_FILENO);
    const int fd = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == status.st_dev &&
        opened.st_ino == status.st_ino) {
      return fd;
    }
    if (fd >= 0)
      ::close(fd);
  }
  return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

}  // namespace

StartResult<std::unique_ptr<PortRecord>> PortRecord::open(const std::string& path,
                                                          const Settings& settings,
                                                          std::unique_ptr<PortClock> clock,
                                                          Warnings warnings) {
  // "-" is the standard output, which then carries the record alone.
  const bool toStdout = path == "-";
  const std::string name = toStdout ? "on standard output" : printableLine(path);
  const int fd = toStdout ? openStandardOutput() : openRecordFile(path, warnings);
  if (fd < 0) {
    return deviceError("cannot create the record file " + name + ": " + std::strerror(errno));
  }
  const bool wav = isWavName(path);
  std::unique_ptr<PortRecord> record(
      new PortRecord(name, wav, settings, fd, std::move(clock), warnings));
  if (wav) {
    auto header = wavHeader(settings.rate, 0);
    if (!record->seekable_) {
      // A stream cannot be gone back to: its sizes say "unknown length".
      putLittle32(header.data() + kWavRiffSizeOffset, 0xFFFFFFFF);
      putLittle32(header.data() + kWavDataSizeOffset, 0xFFFFFFFF);
    }
    if (!record->writeAll(header.data(), header.size())) {
      const int error = errno;
      record->stopped_ = true;  // nothing more to finish: the destructor only closes
      record->failed_ = true;
      return deviceError("cannot write the record file " + name + ": " + std::strerror(error));
    }
  }
  return record;
}

PortRecord::PortRecord(std::string path, bool wav, const Settings& settings, int fd,
                       std::unique_ptr<PortClock> clock, Warnings warnings)
    : path_(std::move(path)),
      wav_(wav),
      fd_(fd),
      clock_(std::move(clock)),
      warnings_(warnings),
      sizeLimit_(settings.sizeLimit),
      buffer_(kBufferSize),
      // After the WAV header the first buffer is that much shorter, so that every later one
      // fills whole pages of the file.
      bufferEnd_(wav ? kBufferSize - kWavHeaderSize : kBufferSize),
      // A quarter of a second of bytes at the rate: the flush comes within 1.25 s.
      clockEvery_(std::max(1u, settings.rate / 4)),
      untilClock_(clockEvery_),
      lastFlush_(clock_->now()) {
  struct stat status {};
  const bool known = ::fstat(fd_, &status) == 0;
  seekable_ = known && S_ISREG(status.st_mode);
  const int flags = ::fcntl(fd_, F_GETFL);
  blocking_ = flags < 0 || (flags & O_NONBLOCK) == 0;
  // Major 1 holds the kernel's memory devices: /dev/null, /dev/zero and their kin.
  const bool memoryDevice = S_ISCHR(status.st_mode) && major(status.st_rdev) == 1;
  stream_ = !known || !(seekable_ || S_ISBLK(status.st_mode) || memoryDevice);
  if (!wav_) {
    dataLimit_ = settings.sizeLimit;
  } else if (settings.sizeLimit > kWavHeaderSize) {
    // Even, so the pad byte that closes an odd data chunk still fits.
    dataLimit_ = (settings.sizeLimit - kWavHeaderSize) & ~std::uint64_t{1};
  } else {
    dataLimit_ = 0;
  }
}

PortRecord::~PortRecord() {
  finish();
  if (::close(fd_) < 0 && !failed_) {
    warnings_ << "keldrav: closing the record file " << path_ << " failed: " << std::strerror(errno)
              << '\n';
  }
}

void PortRecord::write(std::uint8_t value) {
  write(std::span(&value, 1));
}

void PortRecord::write(std::span<const std::uint8_t> values) {
  // Most spans fit the buffer, below the size limit and before the next look at the clock.
  const std::size_t count = values.size();
  if (count < bufferEnd_ - buffered_ && count < dataLimit_ - data_ && count < untilClock_ &&
      !stopped_) {
    std::memcpy(buffer_.data() + buffered_, values.data(), count);
    buffered_ += count;
    data_ += count;
    untilClock_ -= count;
    return;
  }
  // Whole stretches at a time: as much as fits the buffer and the size limit.
  while (!values.empty() && !stopped_) {
    if (data_ == dataLimit_) {
      reachLimit();
      return;
    }
    // At most values.size(), so it fits a size_t.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>({values.size(), bufferEnd_ - buffered_, dataLimit_ - data_}));
    std::memcpy(buffer_.data() + buffered_, values.data(), room);
    buffered_ += room;
    data_ += room;
    values = values.subspan(room);
    if (buffered_ == bufferEnd_) {
      writeBuffer();  // the WAV sizes follow at the next flush, within a second
    } else if (room >= untilClock_) {
      checkClock();
    } else {
      untilClock_ -= room;
    }
  }
}

void PortRecord::handOn() {
  if (stream_)
    writeBuffer();
}

void PortRecord::checkClock() {
  untilClock_ = clockEvery_;
  if (clock_->now() - lastFlush_ >= kFlushEvery) {
    flush();
  }
}

void PortRecord::reachLimit() {
  stopped_ = true;
  flush();
  warnings_ << "keldrav: the record file " << path_ << " reached " << sizeText(sizeLimit_)
            << "; recording stopped, playing goes on\n";
}

void PortRecord::flush() {
  untilClock_ = clockEvery_;
  lastFlush_ = clock_->now();
  if (!writeBuffer()) {
    return;
  }
  // The sizes follow the data already in the file, never ahead of it.
  if (wav_ && seekable_) {
    const auto dataSize = static_cast<std::uint32_t>(data_);
    if (!writeWavSizes(kWavRiffSizeOfEmpty + dataSize, dataSize)) {
      stopOnError(errno);
    }
  }
}

bool PortRecord::writeBuffer() {
  if (failed_) {
    return false;
  }
  if (buffered_ > 0) {
    if (!writeAll(buffer_.data(), buffered_)) {
      stopOnError(errno);
      return false;
    }
    buffered_ = 0;
    bufferEnd_ = buffer_.size();
  }
  return true;
}

void PortRecord::finish() {
  flush();
  if (failed_ || !wav_ || data_ % 2 == 0) {
    return;
  }
  // A RIFF chunk of odd size is followed by a pad byte that its parent's size counts.
  const std::uint8_t pad = 0;
  const auto dataSize = static_cast<std::uint32_t>(data_);
  if (!writeAll(&pad, 1) ||
      (seekable_ && !writeWavSizes(kWavRiffSizeOfEmpty + dataSize + 1, dataSize))) {
    stopOnError(errno);
  }
}

bool PortRecord::writeAll(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    // A reader that stops reading must not hold the run past a termination signal: a stream
    // that cannot take more is waited for in a wait that the signal ends. Without blocking the
    // write takes what fits; a blocking one is given pieces that fit once there is room.
    std::size_t piece = count;
    if (!seekable_ && blocking_) {
      if (!waitUntilWritable(fd_)) {
        errno = EINTR;
        return false;
      }
      piece = std::min<std::size_t>(count, PIPE_BUF);
    }
    const ssize_t written = ::write(fd_, bytes, piece);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!waitUntilWritable(fd_)) {
          errno = EINTR;
          return false;
        }
        continue;
      }
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
    inFile_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool PortRecord::writeWavSizes(std::uint32_t riffSize, std::uint32_t dataSize) {
  std::uint8_t field[4];
  putLittle32(field, riffSize);
  if (!writeFieldAt(fd_, field, kWavRiffSizeOffset)) {
    return false;
  }
  putLittle32(field, dataSize);
  return writeFieldAt(fd_, field, kWavDataSizeOffset);
}

void PortRecord::stopOnError(int error) {
  stopped_ = true;
  failed_ = true;
  // The header is made to tell what the file holds; then the file is left alone.
  if (wav_ && seekable_ && inFile_ >= kWavHeaderSize) {
    std::uint64_t data = inFile_ - kWavHeaderSize;
    // No room for the pad byte of an odd chunk: the chunk ends a byte earlier.
    if (data % 2 != 0 && ::ftruncate(fd_, static_cast<off_t>(inFile_ - 1)) == 0) {
      --data;
    }
    const auto dataSize = static_cast<std::uint32_t>(data);
    (void)writeWavSizes(kWavRiffSizeOfEmpty + dataSize + dataSize % 2, dataSize);
  }
  // The run is ending on a termination signal and the reader no longer reads: nothing to say.
  if (error == EINTR && runEndAsked()) {
    return;
  }
  warnings_ << "keldrav: writing the record file " << path_ << " failed: " << std::strerror(error)
            << "; recording stopped, playing goes on\n";
}

}  // namespace keldrav
