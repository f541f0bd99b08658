// The key reader with its discard rules, and the non-blocking key poll.
#include "console/key_poll.h"

#include <algorithm>
#include <array>

#include "base/program_end.h"
#include "pc/machine.h"

namespace keldrav {

namespace {

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

// The extended keys the reader knows; every other extended key is taken and dropped.
constexpr std::array kKnownScanCodes{
    ScanRange{0x03, 0x03},  // Ctrl-2
    ScanRange{0x0F, 0x0F},  // Shift-Tab
    ScanRange{0x10, 0x19},  // Alt with Q to P
    ScanRange{0x1E, 0x26},  // Alt with A to L
    ScanRange{0x2C, 0x32},  // Alt with Z to M
    ScanRange{0x3B, 0x44},  // F1 to F10
    ScanRange{0x47, 0x49},  // Home, Up, PgUp
    ScanRange{0x4B, 0x4B},  // Left
    ScanRange{0x4D, 0x4D},  // Right
    ScanRange{0x4F, 0x53},  // End, Down, PgDn, Ins, Del
    ScanRange{0x54, 0x71},  // F1 to F10 with Shift, Ctrl or Alt
    ScanRange{0x72, 0x77},  // Ctrl-PrtSc, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
    ScanRange{0x78, 0x83},  // Alt with 1 to 9, 0, minus, equals
    ScanRange{0x84, 0x84},  // Ctrl-PgUp
    ScanRange{0x85, 0x8C},  // F11, F12, alone and with Shift, Ctrl or Alt
};

bool isKnownScanCode(std::uint8_t scan) {
  return std::any_of(kKnownScanCodes.begin(), kKnownScanCodes.end(),
                     [scan](ScanRange range) { return scan >= range.first && scan <= range.last; });
}

constexpr std::uint8_t kDiscardedCharacter = 253;

}  // namespace

Key readKey() {
  switch (machine().checkKey()) {
    case KeyState::Empty:
      return {};
    case KeyState::EndOfInput:
      return {Key::Kind::EndOfInput};
    case KeyState::Shutdown:
      return {Key::Kind::Shutdown};
    case KeyState::Waiting:
      break;
  }
  const KeyPress press = machine().takeKey();
  // The enhanced keyboard's own cursor and editing keys carry 0xE0 or 0xF0 with their scan
  // code; with scan code 0 these are the characters of those codes typed on the keypad.
  const bool enhancedExtended =
      (press.character == 0xE0 || press.character == 0xF0) && press.scan != 0;
  if (press.character != 0 && !enhancedExtended) {
    if (press.character == kDiscardedCharacter)
      return {};
    return {Key::Kind::Character, press.character};
  }
  if (press.scan == 0)
    return {Key::Kind::Break};
  if (!isKnownScanCode(press.scan))
    return {};
  return {Key::Kind::Extended, press.scan};
}

std::string pollKey() {
  if (!machine().stdinIsConsole()) {
    const std::optional<std::uint8_t> byte = machine().readStdinByte();
    if (!byte)
      throw ProgramEnd{0, false};
    return std::string(1, static_cast<char>(*byte));
  }
  for (;;) {
    const Key key = readKey();
    switch (key.kind) {
      case Key::Kind::None:
        return {};
      case Key::Kind::Character:
        return std::string(1, static_cast<char>(key.code));
      case Key::Kind::Extended:
        return std::string{'\0', static_cast<char>(key.code)};
      case Key::Kind::Break:
        continue;  // Ctrl-Break means nothing to the poll: look at the next key
      case Key::Kind::EndOfInput:
      case Key::Kind::Shutdown:
        throw ProgramEnd{0, false};
    }
  }
}

}  // namespace keldrav
