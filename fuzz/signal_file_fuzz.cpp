// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of the signal file reader: readSignalFile on arbitrary bytes through a source
// that ends where the file channel ends the data, at the physical end or the first Ctrl-Z.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fake_machine.h"
#include "fuzz_check.h"
#include "storage/signal_file.h"

namespace keldrav {
namespace {

using fuzz::require;

constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr float kUntouched = 7.5f;  // what the samples outside 21 to 319 hold before and after

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes)
      : bytes_(bytes.substr(0, std::min(bytes.find(static_cast<char>(kCtrlZ)), bytes.size()))) {}

  std::optional<std::uint8_t> readByte() override {
    if (position_ == bytes_.size()) {
      delivered_ = false;
      return std::nullopt;
    }
    delivered_ = true;
    return static_cast<std::uint8_t>(bytes_[position_++]);
  }
  void giveBack() override {
    require(delivered_, "only a byte just delivered is given back");
    delivered_ = false;
    --position_;
  }

  bool atEnd() const { return position_ == bytes_.size(); }
  std::string_view read() const { return bytes_.substr(0, position_); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool delivered_ = false;
};

class StringSink final : public ByteSink {
 public:
  void writeByte(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  std::string bytes;
};

SampleBuffer untouchedBuffer() {
  SampleBuffer buffer;
  for (int index = 0; index < SampleBuffer::kSize; ++index)
    buffer[index] = kUntouched;
  return buffer;
}

struct Read {
  std::optional<int> status;
  SampleBuffer buffer = untouchedBuffer();
};

Read readAll(MemorySource& source) {
  Read result;
  result.status = fuzz::endStatus([&] { readSignalFile(source, result.buffer); });
  for (int index = 0; index < SampleBuffer::kSize; ++index) {
    if (index < SampleBuffer::kFirstPlayed || index > SampleBuffer::kLastPlayed)
      require(result.buffer[index] == kUntouched, "only samples 21 to 319 are stored");
  }
  return result;
}

bool sameSamples(const SampleBuffer& a, const SampleBuffer& b) {
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    if (!(a[index] == b[index]))
      return false;
  }
  return true;
}

void checkFile(std::string_view bytes) {
  MemorySource source(bytes);
  const Read first = readAll(source);
  require(!first.status || *first.status == 62 || *first.status == 6 || *first.status == 13,
          "reading ends only with error 62, 6 or 13");
  if (first.status == 62)
    require(source.atEnd(), "error 62 only at the end of the data");
  if (first.status)
    return;
  // Each item begins with a byte other than a blank.
  const std::string_view read = source.read();
  require(read.size() - static_cast<std::size_t>(std::count(read.begin(), read.end(), ' ')) >=
              SampleBuffer::kLastPlayed - SampleBuffer::kFirstPlayed + 1,
          "299 items take at least 299 bytes other than blanks");

  // The reader stopped after the 299th item: the bytes it took are a file of their own.
  MemorySource taken(read);
  const Read again = readAll(taken);
  require(!again.status && taken.atEnd() && sameSamples(first.buffer, again.buffer),
          "the bytes read make the same file without the rest");

  // What was read saves as a file that reads back whole, each sample within its 7 digits.
  StringSink sink;
  writeSignalFile(sink, first.buffer);
  MemorySource saved(sink.bytes);
  const Read loaded = readAll(saved);
  require(!loaded.status && saved.atEnd(), "a saved file reads back to its last byte");
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    const float value = first.buffer[index];
    require(std::isfinite(value), "every sample read is finite");
    const float tolerance = std::fabs(value) * 1e-6f + std::numeric_limits<float>::denorm_min();
    require(std::fabs(loaded.buffer[index] - value) <= tolerance,
            "a saved sample reads back close");
    if (std::fabs(value) < 1e7f && std::nearbyint(value) == value)
      require(loaded.buffer[index] == value, "a whole sample of up to 7 digits reads back exactly");
  }
}

}  // namespace
}  // namespace keldrav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keldrav::FakeMachine machine;
  keldrav::checkFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
