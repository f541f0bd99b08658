// SPDX-License-Identifier: GPL-2.0-or-later
// The byte sink and byte source that the signal file is written to and read from: the file
// channel in the program, plain bytes in tests.
#pragma once

#include <cstdint>
#include <optional>

namespace keldrav {

// Ctrl-Z ends the data of a disk file: no byte after it is read.
inline constexpr std::uint8_t kEndOfFileMark = 0x1A;

class ByteSink {
 public:
  virtual void writeByte(std::uint8_t byte) = 0;

 protected:
  ~ByteSink() = default;
};

class ByteSource {
 public:
  // The next byte, or nothing at the end of the data.
  virtual std::optional<std::uint8_t> readByte() = 0;
  // Gives back the byte just delivered, so that the next read delivers it again.
  virtual void giveBack() = 0;

 protected:
  ~ByteSource() = default;
};

}  // namespace keldrav
