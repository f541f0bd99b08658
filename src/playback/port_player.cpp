// The port player's notice and passes.
#include "playback/port_player.h"

#include <string>

#include "app/float_environment.h"
#include "console/key_poll.h"
#include "console/machine.h"
#include "console/screen.h"

namespace keldrav {

std::uint8_t portByte(float sample) {
  return static_cast<std::uint8_t>(toInt16(sample, Step::PortByte) & 0xFF);
}

namespace {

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

void playPass(const SampleBuffer& buffer, Machine& port) {
  for (int index = SampleBuffer::kFirstPlayed; index <= SampleBuffer::kLastPlayed; ++index) {
    port.writePortByte(kPrinterDataPort, portByte(buffer[index]));
  }
}

}  // namespace

void playSignal(SampleBuffer& buffer) {
  showNotice();
  Machine& port = machine();
  do {
    playPass(buffer, port);
  } while (pollKey() != "\x1B");
}

}  // namespace keldrav
