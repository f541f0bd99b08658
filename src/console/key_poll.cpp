// SPDX-License-Identifier: GPL-2.0-or-later
// The key reader with its discard rules, and the non-blocking key poll.
#include "console/key_poll.h"

#include <algorithm>
#include <array>

#include "base/program_end.h"
#include "pc/machine.h"
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

// The extended keys the reader knows; every other extended key is taken and dropped.
constexpr std::array kKnownScanCodes{
    ScanRange{scan::Digit2, scan::Digit2},  // Ctrl-2
    ScanRange{scan::Tab, scan::Tab},        // Shift-Tab
    ScanRange{scan::Q, scan::P},            // Alt with Q to P
    ScanRange{scan::A, scan::L},            // Alt with A to L
    ScanRange{scan::Z, scan::M},            // Alt with Z to M
    ScanRange{scan::F1, scan::F10}, ScanRange{scan::Home, scan::PgUp},
    ScanRange{scan::Left, scan::Left}, ScanRange{scan::Right, scan::Right},
    ScanRange{scan::End, scan::Del},         // End, Down, PgDn, Ins, Del
    ScanRange{scan::ShiftF1, scan::AltF10},  // F1 to F10 with Shift, Ctrl or Alt
    // Ctrl-PrtSc, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
    ScanRange{scan::CtrlPrtSc, scan::CtrlHome},
    ScanRange{scan::AltDigit1, scan::AltEquals},  // Alt with 1 to 9, 0, minus, equals
    ScanRange{scan::CtrlPgUp, scan::CtrlPgUp},
    ScanRange{scan::F11, scan::AltF12},  // F11, F12, alone and with Shift, Ctrl or Alt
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
      (press.character == charCode::Enhanced || press.character == charCode::EnhancedAlternative) &&
      press.scan != scan::None;
  if (press.character != charCode::None && !enhancedExtended) {
    if (press.character == kDiscardedCharacter)
      return {};
    return {Key::Kind::Character, press.character};
  }
  if (press.scan == scan::None)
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
        return std::string{static_cast<char>(charCode::None), static_cast<char>(key.code)};
      case Key::Kind::Break:
        continue;  // Ctrl-Break means nothing to the poll: look at the next key
      case Key::Kind::EndOfInput:
      case Key::Kind::Shutdown:
        throw ProgramEnd{0, false};
    }
  }
}

}  // namespace keldrav
