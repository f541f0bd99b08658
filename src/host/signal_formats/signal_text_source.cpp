// SPDX-License-Identifier: GPL-2.0-or-later
// A signal file's bytes, block by block, to the program's reader.
#include "host/signal_formats/signal_text_source.h"

#include <algorithm>
#include <cassert>

#include "storage/signal_file.h"

namespace keldrav {

// Hands out bytes one at a time from a block that readBlock refills when used up, until a refill
// gives nothing or kEndOfFileMark is met, after which atEnd_ keeps the source ended.
std::optional<std::uint8_t> SignalTextSource::readByte() {
  if (atEnd_)
    return std::nullopt;
  if (position_ == count_) {
    position_ = 0;
    count_ = readBlock(block_);
    if (count_ == 0) {
      atEnd_ = true;
      return std::nullopt;
    }
  }
  const std::uint8_t byte = block_[position_++];
  if (byte == kEndOfFileMark) {
    atEnd_ = true;
    return std::nullopt;
  }
  return byte;
}

// Steps back within the current block, so the next readByte returns the same byte; a refill
// happens only when another byte is wanted.
void SignalTextSource::giveBack() {
  assert(position_ > 0);
  --position_;
}

SignalTextInMemory::SignalTextInMemory(std::span<const std::uint8_t> bytes)
    : SignalTextSource(std::max<std::size_t>(bytes.size(), 1)), rest_(bytes) {}

SignalTextInMemory::SignalTextInMemory(std::string_view text)
    : SignalTextInMemory(
          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {}

std::size_t SignalTextInMemory::readBlock(std::span<std::uint8_t> block) {
  const std::size_t count = std::min(block.size(), rest_.size());
  std::copy_n(rest_.begin(), count, block.begin());
  // Once all is handed out, the next call returns 0, which readByte takes as the end.
  rest_ = rest_.subspan(count);
  return count;
}

SampleBuffer readSignalText(ByteSource& in) {
  SampleBuffer buffer;
  readSignalFile(in, buffer);
  return buffer;
}

}  // namespace keldrav
