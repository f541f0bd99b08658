// SPDX-License-Identifier: GPL-2.0-or-later
// The one table of what the keyboard service gives for each PC key, plain, with Shift, with
// Ctrl and with Alt.
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

// What the service gives for a key, as its words scan << 8 | character: plain, with Shift,
// with Ctrl, with Alt. Keypad keys give the shift column when Num Lock is on, the plain
// column when Shift is held as well. Text keys are the printable keys.
constexpr std::uint16_t kNone = 0xFFFF;

struct PcKey {
  KeyPlace place;
  std::uint16_t plain;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
  bool keypad;
  bool text;
};

constexpr PcKey kPcKeys[] = {
    {scan::Esc, 0x011B, 0x011B, 0x011B, 0x0100, false, false},          // Esc
    {scan::Digit1, 0x0231, 0x0221, kNone, 0x7800, false, true},         // 1 !
    {scan::Digit2, 0x0332, 0x0340, 0x0300, 0x7900, false, true},        // 2 @  (Ctrl-2 is NUL)
    {scan::Digit3, 0x0433, 0x0423, kNone, 0x7A00, false, true},         // 3 #
    {scan::Digit4, 0x0534, 0x0524, kNone, 0x7B00, false, true},         // 4 $
    {scan::Digit5, 0x0635, 0x0625, kNone, 0x7C00, false, true},         // 5 %
    {scan::Digit6, 0x0736, 0x075E, 0x071E, 0x7D00, false, true},        // 6 ^
    {scan::Digit7, 0x0837, 0x0826, kNone, 0x7E00, false, true},         // 7 &
    {scan::Digit8, 0x0938, 0x092A, kNone, 0x7F00, false, true},         // 8 *
    {scan::Digit9, 0x0A39, 0x0A28, kNone, 0x8000, false, true},         // 9 (
    {scan::Digit0, 0x0B30, 0x0B29, kNone, 0x8100, false, true},         // 0 )
    {scan::Minus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, false, true},         // - _
    {scan::Equals, 0x0D3D, 0x0D2B, kNone, 0x8300, false, true},         // = +
    {scan::Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00, false, false},    // Backspace
    {scan::Tab, 0x0F09, 0x0F00, 0x9400, 0xA500, false, false},          // Tab
    {scan::Q, 0x1071, 0x1051, 0x1011, 0x1000, false, true},             // Q
    {scan::W, 0x1177, 0x1157, 0x1117, 0x1100, false, true},             // W
    {scan::E, 0x1265, 0x1245, 0x1205, 0x1200, false, true},             // E
    {scan::R, 0x1372, 0x1352, 0x1312, 0x1300, false, true},             // R
    {scan::T, 0x1474, 0x1454, 0x1414, 0x1400, false, true},             // T
    {scan::Y, 0x1579, 0x1559, 0x1519, 0x1500, false, true},             // Y
    {scan::U, 0x1675, 0x1655, 0x1615, 0x1600, false, true},             // U
    {scan::I, 0x1769, 0x1749, 0x1709, 0x1700, false, true},             // I
    {scan::O, 0x186F, 0x184F, 0x180F, 0x1800, false, true},             // O
    {scan::P, 0x1970, 0x1950, 0x1910, 0x1900, false, true},             // P
    {scan::LeftBracket, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, false, true},   // [ {
    {scan::RightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, false, true},  // ] }
    {scan::Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, false, false},        // Enter
    {scan::A, 0x1E61, 0x1E41, 0x1E01, 0x1E00, false, true},             // A
    {scan::S, 0x1F73, 0x1F53, 0x1F13, 0x1F00, false, true},             // S
    {scan::D, 0x2064, 0x2044, 0x2004, 0x2000, false, true},             // D
    {scan::F, 0x2166, 0x2146, 0x2106, 0x2100, false, true},             // F
    {scan::G, 0x2267, 0x2247, 0x2207, 0x2200, false, true},             // G
    {scan::H, 0x2368, 0x2348, 0x2308, 0x2300, false, true},             // H
    {scan::J, 0x246A, 0x244A, 0x240A, 0x2400, false, true},             // J
    {scan::K, 0x256B, 0x254B, 0x250B, 0x2500, false, true},             // K
    {scan::L, 0x266C, 0x264C, 0x260C, 0x2600, false, true},             // L
    {scan::Semicolon, 0x273B, 0x273A, kNone, 0x2700, false, true},      // ; :
    {scan::Apostrophe, 0x2827, 0x2822, kNone, 0x2800, false, true},     // ' "
    {scan::Grave, 0x2960, 0x297E, kNone, 0x2900, false, true},          // ` ~
    {scan::Backslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, false, true},     // \ |
    {scan::Z, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, false, true},             // Z
    {scan::X, 0x2D78, 0x2D58, 0x2D18, 0x2D00, false, true},             // X
    {scan::C, 0x2E63, 0x2E43, 0x2E03, 0x2E00, false, true},             // C
    {scan::V, 0x2F76, 0x2F56, 0x2F16, 0x2F00, false, true},             // V
    {scan::B, 0x3062, 0x3042, 0x3002, 0x3000, false, true},             // B
    {scan::N, 0x316E, 0x314E, 0x310E, 0x3100, false, true},             // N
    {scan::M, 0x326D, 0x324D, 0x320D, 0x3200, false, true},             // M
    {scan::Comma, 0x332C, 0x333C, kNone, 0x3300, false, true},          // , <
    {scan::Period, 0x342E, 0x343E, kNone, 0x3400, false, true},         // . >
    {scan::Slash, 0x352F, 0x353F, kNone, 0x3500, false, true},          // / ?
    {scan::KeypadStar, 0x372A, 0x372A, 0x9600, 0x3700, false, false},   // keypad *
    {scan::Space, 0x3920, 0x3920, 0x3920, 0x3920, false, true},         // Space
    {scan::F1, 0x3B00, 0x5400, 0x5E00, 0x6800, false, false},           // F1
    {scan::F2, 0x3C00, 0x5500, 0x5F00, 0x6900, false, false},           // F2
    {scan::F3, 0x3D00, 0x5600, 0x6000, 0x6A00, false, false},           // F3
    {scan::F4, 0x3E00, 0x5700, 0x6100, 0x6B00, false, false},           // F4
    {scan::F5, 0x3F00, 0x5800, 0x6200, 0x6C00, false, false},           // F5
    {scan::F6, 0x4000, 0x5900, 0x6300, 0x6D00, false, false},           // F6
    {scan::F7, 0x4100, 0x5A00, 0x6400, 0x6E00, false, false},           // F7
    {scan::F8, 0x4200, 0x5B00, 0x6500, 0x6F00, false, false},           // F8
    {scan::F9, 0x4300, 0x5C00, 0x6600, 0x7000, false, false},           // F9
    {scan::F10, 0x4400, 0x5D00, 0x6700, 0x7100, false, false},          // F10
    {scan::ScrollLock, kNone, kNone, 0x0000, kNone, false, false},  // Scroll Lock: Ctrl gives Break
    {scan::Home, 0x4700, 0x4737, 0x7700, kNone, true, false},       // keypad 7 Home
    {scan::Up, 0x4800, 0x4838, 0x8D00, kNone, true, false},         // keypad 8 Up
    {scan::PgUp, 0x4900, 0x4939, 0x8400, kNone, true, false},       // keypad 9 PgUp
    {scan::KeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, false, false},   // keypad -
    {scan::Left, 0x4B00, 0x4B34, 0x7300, kNone, true, false},            // keypad 4 Left
    {scan::Keypad5, 0x4C00, 0x4C35, 0x8F00, kNone, true, false},         // keypad 5
    {scan::Right, 0x4D00, 0x4D36, 0x7400, kNone, true, false},           // keypad 6 Right
    {scan::KeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00, false, false},    // keypad +
    {scan::End, 0x4F00, 0x4F31, 0x7500, kNone, true, false},             // keypad 1 End
    {scan::Down, 0x5000, 0x5032, 0x9100, kNone, true, false},            // keypad 2 Down
    {scan::PgDn, 0x5100, 0x5133, 0x7600, kNone, true, false},            // keypad 3 PgDn
    {scan::Ins, 0x5200, 0x5230, 0x9200, kNone, true, false},             // keypad 0 Ins
    {scan::Del, 0x5300, 0x532E, 0x9300, kNone, true, false},             // keypad . Del
    {scan::Key102, 0x565C, 0x567C, kNone, kNone, false, true},           // the 102nd key
    {scan::F11Key, 0x8500, 0x8700, 0x8900, 0x8B00, false, false},        // F11
    {scan::F12Key, 0x8600, 0x8800, 0x8A00, 0x8C00, false, false},        // F12
    {place::KeypadEnter, 0xE00D, 0xE00D, 0xE00A, 0xA600, false, false},  // keypad Enter
    {place::KeypadSlash, 0xE02F, 0xE02F, 0x9500, 0xA400, false, false},  // keypad /
    {place::PrintScreen, kNone, kNone, 0x7200, kNone, false, false},     // Print Screen: Ctrl only
    {place::Pause, kNone, kNone, 0x0000, kNone, false, false},           // Pause: Ctrl gives Break
    {place::Home, 0x47E0, 0x47E0, 0x77E0, 0x9700, false, false},         // Home
    {place::Up, 0x48E0, 0x48E0, 0x8DE0, 0x9800, false, false},           // Up
    {place::PgUp, 0x49E0, 0x49E0, 0x84E0, 0x9900, false, false},         // PgUp
    {place::Left, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00, false, false},         // Left
    {place::Right, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00, false, false},        // Right
    {place::End, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00, false, false},          // End
    {place::Down, 0x50E0, 0x50E0, 0x91E0, 0xA000, false, false},         // Down
    {place::PgDn, 0x51E0, 0x51E0, 0x76E0, 0xA100, false, false},         // PgDn
    {place::Ins, 0x52E0, 0x52E0, 0x92E0, 0xA200, false, false},          // Ins
    {place::Del, 0x53E0, 0x53E0, 0x93E0, 0xA300, false, false},          // Del
};

const PcKey* pcKeyAt(KeyPlace place) {
  for (const PcKey& key : kPcKeys) {
    if (key.place == place)
      return &key;
  }
  return nullptr;
}

}  // namespace

std::optional<KeyPress> keyPressAt(KeyPlace place, Modifiers held) {
  const PcKey* key = pcKeyAt(place);
  if (key == nullptr)
    return std::nullopt;
  std::uint16_t word = kNone;
  if (held.alt) {
    word = key->alt;
  } else if (held.ctrl) {
    word = key->ctrl;
  } else {
    const bool shifted = key->keypad && held.numLock ? !held.shift : held.shift;
    word = shifted ? key->shift : key->plain;
  }
  if (word == kNone)
    return std::nullopt;
  return KeyPress{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

bool typesText(KeyPlace place) {
  const PcKey* key = pcKeyAt(place);
  return key != nullptr && key->text;
}

bool numLockSwitches(KeyPlace place) {
  const PcKey* key = pcKeyAt(place);
  return key != nullptr && key->keypad;
}

std::optional<KeyPlace> placeOfCharacter(std::uint8_t plainCharacter) {
  for (const PcKey& key : kPcKeys) {
    if (key.text && key.plain != kNone && (key.plain & 0xFF) == plainCharacter)
      return key.place;
  }
  return std::nullopt;
}

}  // namespace keldrav
