// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file writer and reader.
#include "storage/signal_file.h"

#include <string>

#include "base/run_time_error.h"

namespace keldrav {

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kComma = 0x2C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

// After a carriage return that ends an item: a line feed right behind it belongs to it.
void takeLineFeed(ByteSource& in) {
  const std::optional<std::uint8_t> next = in.readByte();
  if (next && *next != kLineFeed)
    in.giveBack();
}

// After a blank that ends an item: further blanks, then a comma or a carriage return (with
// its line feed) closes the item; any other byte begins the next one.
void finishAfterBlank(ByteSource& in) {
  std::optional<std::uint8_t> next = in.readByte();
  while (next == kBlank)
    next = in.readByte();
  if (!next || *next == kComma)
    return;
  if (*next == kCarriageReturn) {
    takeLineFeed(in);
    return;
  }
  in.giveBack();
}

}  // namespace

void writeSignalFile(ByteSink& out, const SampleBuffer& buffer) {
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    for (char c : formatNumber(buffer[index]))
      out.writeByte(static_cast<std::uint8_t>(c));
    out.writeByte(kComma);
  }
}

void readNumberItem(ByteSource& in, NumberParser& parser) {
  std::optional<std::uint8_t> byte = in.readByte();
  while (byte == kBlank)
    byte = in.readByte();
  if (!byte)
    raiseError(ErrorNumber::InputPastEndOfFile, Step::LoadRead);
  bool afterLineFeed = false;  // a carriage return right after line feeds is dropped
  for (; byte; byte = in.readByte()) {
    switch (*byte) {
      case kComma:
        return;
      case kBlank:
        finishAfterBlank(in);
        return;
      case kCarriageReturn:
        if (!afterLineFeed) {
          takeLineFeed(in);
          return;
        }
        afterLineFeed = false;
        break;
      case 0:  // dropped
        break;
      default:
        parser.feed(*byte);
        afterLineFeed = *byte == kLineFeed;
        break;
    }
  }
}

void readSignalFile(ByteSource& in, SampleBuffer& buffer) {
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    NumberParser parser;
    readNumberItem(in, parser);
    buffer[index] = parser.finish();
  }
}

}  // namespace keldrav
