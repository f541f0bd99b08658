// SPDX-License-Identifier: GPL-2.0-or-later
// The port player's notice and passes.
#include "playback/port_player.h"

#include <array>
#include <string>

#include "base/float_environment.h"
#include "console/key_poll.h"
#include "console/screen.h"
#include "pc/machine.h"

namespace keldrav {

std::optional<std::uint8_t> portByte(float sample) {
  const std::optional<std::int16_t> rounded = roundToInt16(sample);
  if (!rounded)
    return std::nullopt;
  return static_cast<std::uint8_t>(*rounded & 0xFF);
}

namespace {

constexpr std::size_t kPassLength = SampleBuffer::kLastPlayed - SampleBuffer::kFirstPlayed + 1;

// The bytes of one pass, up to the first sample that does not fit a 16-bit integer.
struct PassBytes {
  std::array<std::uint8_t, kPassLength> bytes{};
  std::size_t fitting = 0;
};

PassBytes passBytes(const SampleBuffer& buffer) {
  PassBytes pass;
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    const std::optional<std::uint8_t> byte = portByte(buffer[index]);
    if (!byte)
      break;
    pass.bytes[pass.fitting++] = *byte;
  }
  return pass;
}

void showNotice() {
  setColors(11, 10, 10);
  moveCursor(2, 5);
  printText(
      "reproduciendo la se\xA4"
      "al...",
      true);
  moveCursor(24, 5);
  printText("presionar <esc> para terminar.", true);
}

}  // namespace

void playSignal(SampleBuffer& buffer) {
  showNotice();
  // Nothing changes the samples while the player runs, so every pass sends the same bytes:
  // they are converted once and handed to the port a pass at a time. A sample that does not
  // fit ends the first pass, after the bytes of the samples before it.
  const PassBytes pass = passBytes(buffer);
  Machine& port = machine();
  do {
    port.writePortBytes(kPrinterDataPort, std::span(pass.bytes.data(), pass.fitting));
    if (pass.fitting < kPassLength)
      raiseError(ErrorNumber::Overflow, Step::PortByte);
  } while (pollKey() != kEscKeyText);
}

}  // namespace keldrav
