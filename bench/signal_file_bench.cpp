// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file in memory: writing the 299 records of a drawn signal and reading them back,
// in samples per second.
#include <benchmark/benchmark.h>

#include <string>

#include "drawn_signal.h"
#include "signal/sample_buffer.h"
#include "storage/byte_stream.h"
#include "storage/signal_file.h"

namespace keldrav {
namespace {

// Times the signal file's writer and reader against a byte string instead of a disk. Writing
// appends to the string, and reading walks it with a separate position. Each benchmark reuses one
// file across its iterations, so it must be emptied before a write and rewound before a read.
class MemoryFile : public ByteSink, public ByteSource {
 public:
  void writeByte(std::uint8_t byte) override { bytes_.push_back(static_cast<char>(byte)); }
  std::optional<std::uint8_t> readByte() override {
    if (at_ == bytes_.size())
      return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  // Valid only after a read that returned a byte: the position is unsigned and would wrap below 0.
  void giveBack() override { --at_; }
  void rewind() { at_ = 0; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Both ends are played, hence the + 1.
constexpr int kSamples = SampleBuffer::kLastPlayed - SampleBuffer::kFirstPlayed + 1;

void BM_WriteSignalFile(benchmark::State& state) {
  const SampleBuffer buffer = drawnSignal();
  MemoryFile file;
  for (auto _ : state) {
    file.clear();
    writeSignalFile(file, buffer);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_WriteSignalFile);

void BM_ReadSignalFile(benchmark::State& state) {
  MemoryFile file;
  writeSignalFile(file, drawnSignal());
  SampleBuffer buffer;
  for (auto _ : state) {
    // Without this, the next pass would start where the last one stopped.
    file.rewind();
    readSignalFile(file, buffer);
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ReadSignalFile);

}  // namespace
}  // namespace keldrav
