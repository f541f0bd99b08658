// SPDX-License-Identifier: GPL-2.0-or-later
// A signal file's bytes as the program's load reads them: block after block, the data ending at
// the end of the file or at its first Ctrl-Z, so that readSignalFile takes them as it takes the
// file channel's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "signal/sample_buffer.h"
#include "storage/byte_stream.h"

namespace keldrav {

class SignalTextSource : public ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override;
  void giveBack() override;

 protected:
  explicit SignalTextSource(std::size_t blockSize) : block_(blockSize) {}
  ~SignalTextSource() = default;
  // The next bytes into the block; 0 at the end. A failure is the reader's to raise.
  virtual std::size_t readBlock(std::span<std::uint8_t> block) = 0;

 private:
  std::vector<std::uint8_t> block_;
  std::size_t position_ = 0;
  std::size_t count_ = 0;
  bool atEnd_ = false;
};

// Bytes already in memory, as one block.
class SignalTextInMemory final : public SignalTextSource {
 public:
  explicit SignalTextInMemory(std::span<const std::uint8_t> bytes);
  explicit SignalTextInMemory(std::string_view text);

 private:
  std::size_t readBlock(std::span<std::uint8_t> block) override;
  std::span<const std::uint8_t> rest_;
};

// The samples 21 to 319 that the program's load would read from the source; the program's
// run-time error (62, 6, 13) when it would refuse them.
SampleBuffer readSignalText(ByteSource& in);

}  // namespace keldrav
