// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard in its own numbers: the set-1 scan codes of its keys, the codes the keyboard
// service gives for them, and what each key gives plain, with Shift, with Ctrl and with Alt.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.h"

namespace keldrav {

// Character codes of the keys that type no text.
namespace charCode {
constexpr std::uint8_t None = 0;  // an extended key: its scan code tells which
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;
// The enhanced keyboard's own cursor and editing keys carry one of these with their scan code.
constexpr std::uint8_t Enhanced = 0xE0;
constexpr std::uint8_t EnhancedAlternative = 0xF0;

// The code Ctrl gives with a letter or one of @ [ \ ] ^ _: the character's low five bits.
constexpr std::uint8_t ctrl(char character) {
  return static_cast<std::uint8_t>(character & 0x1F);
}
}  // namespace charCode

// Scan codes as the keyboard service gives them. A key alone gives its set-1 scan code (F11
// and F12 aside); many combinations give codes of their own.
namespace scan {
constexpr std::uint8_t None = 0;  // with character code 0: Ctrl-Break
constexpr std::uint8_t Esc = 0x01;
constexpr std::uint8_t Digit1 = 0x02;  // the digit row runs 1 to 9, then 0
constexpr std::uint8_t Digit2 = 0x03;
constexpr std::uint8_t Digit3 = 0x04;
constexpr std::uint8_t Digit4 = 0x05;
constexpr std::uint8_t Digit5 = 0x06;
constexpr std::uint8_t Digit6 = 0x07;
constexpr std::uint8_t Digit7 = 0x08;
constexpr std::uint8_t Digit8 = 0x09;
constexpr std::uint8_t Digit9 = 0x0A;
constexpr std::uint8_t Digit0 = 0x0B;
constexpr std::uint8_t Minus = 0x0C;
constexpr std::uint8_t Equals = 0x0D;
constexpr std::uint8_t Backspace = 0x0E;
constexpr std::uint8_t Tab = 0x0F;
constexpr std::uint8_t Q = 0x10;
constexpr std::uint8_t W = 0x11;
constexpr std::uint8_t E = 0x12;
constexpr std::uint8_t R = 0x13;
constexpr std::uint8_t T = 0x14;
constexpr std::uint8_t Y = 0x15;
constexpr std::uint8_t U = 0x16;
constexpr std::uint8_t I = 0x17;
constexpr std::uint8_t O = 0x18;
constexpr std::uint8_t P = 0x19;
constexpr std::uint8_t LeftBracket = 0x1A;
constexpr std::uint8_t RightBracket = 0x1B;
constexpr std::uint8_t Enter = 0x1C;
constexpr std::uint8_t EnhancedKeypad = 0xE0;  // keypad Enter and / give it for their own
constexpr std::uint8_t A = 0x1E;
constexpr std::uint8_t S = 0x1F;
constexpr std::uint8_t D = 0x20;
constexpr std::uint8_t F = 0x21;
constexpr std::uint8_t G = 0x22;
constexpr std::uint8_t H = 0x23;
constexpr std::uint8_t J = 0x24;
constexpr std::uint8_t K = 0x25;
constexpr std::uint8_t L = 0x26;
constexpr std::uint8_t Semicolon = 0x27;
constexpr std::uint8_t Apostrophe = 0x28;
constexpr std::uint8_t Grave = 0x29;
constexpr std::uint8_t Backslash = 0x2B;
constexpr std::uint8_t Z = 0x2C;
constexpr std::uint8_t X = 0x2D;
constexpr std::uint8_t C = 0x2E;
constexpr std::uint8_t V = 0x2F;
constexpr std::uint8_t B = 0x30;
constexpr std::uint8_t N = 0x31;
constexpr std::uint8_t M = 0x32;
constexpr std::uint8_t Comma = 0x33;
constexpr std::uint8_t Period = 0x34;
constexpr std::uint8_t Slash = 0x35;
constexpr std::uint8_t KeypadStar = 0x37;  // PrtSc on the old keyboard
constexpr std::uint8_t Space = 0x39;
constexpr std::uint8_t F1 = 0x3B;  // F1 to F10 run on
constexpr std::uint8_t F2 = 0x3C;
constexpr std::uint8_t F3 = 0x3D;
constexpr std::uint8_t F4 = 0x3E;
constexpr std::uint8_t F5 = 0x3F;
constexpr std::uint8_t F6 = 0x40;
constexpr std::uint8_t F7 = 0x41;
constexpr std::uint8_t F8 = 0x42;
constexpr std::uint8_t F9 = 0x43;
constexpr std::uint8_t F10 = 0x44;
constexpr std::uint8_t ScrollLock = 0x46;
// The keypad's keys, which are the cursor keys without Num Lock.
constexpr std::uint8_t Home = 0x47;  // keypad 7
constexpr std::uint8_t Up = 0x48;    // keypad 8
constexpr std::uint8_t PgUp = 0x49;  // keypad 9
constexpr std::uint8_t KeypadMinus = 0x4A;
constexpr std::uint8_t Left = 0x4B;     // keypad 4
constexpr std::uint8_t Keypad5 = 0x4C;  // keypad 5
constexpr std::uint8_t Right = 0x4D;    // keypad 6
constexpr std::uint8_t KeypadPlus = 0x4E;
constexpr std::uint8_t End = 0x4F;     // keypad 1
constexpr std::uint8_t Down = 0x50;    // keypad 2
constexpr std::uint8_t PgDn = 0x51;    // keypad 3
constexpr std::uint8_t Ins = 0x52;     // keypad 0
constexpr std::uint8_t Del = 0x53;     // keypad .
constexpr std::uint8_t Key102 = 0x56;  // the 102nd key, next to the left Shift
// F11 and F12 sit at these codes, but the service gives them F11 and F12 below.
constexpr std::uint8_t F11Key = 0x57;
constexpr std::uint8_t F12Key = 0x58;

// The combinations with codes of their own.
// F1 to F10 with Shift, then with Ctrl, then with Alt, run on from Shift-F1 to Alt-F10.
constexpr std::uint8_t ShiftF1 = 0x54;
constexpr std::uint8_t CtrlF1 = 0x5E;
constexpr std::uint8_t CtrlF10 = 0x67;
constexpr std::uint8_t AltF1 = 0x68;
constexpr std::uint8_t AltF10 = 0x71;
constexpr std::uint8_t CtrlPrtSc = 0x72;
constexpr std::uint8_t CtrlLeft = 0x73;
constexpr std::uint8_t CtrlRight = 0x74;
constexpr std::uint8_t CtrlEnd = 0x75;
constexpr std::uint8_t CtrlHome = 0x77;
constexpr std::uint8_t AltDigit1 = 0x78;  // Alt with the digit row, 1 to 9 then 0
constexpr std::uint8_t AltDigit0 = 0x81;
constexpr std::uint8_t AltEquals = 0x83;  // after Alt with minus
constexpr std::uint8_t CtrlPgUp = 0x84;
// F11 and F12, then the two with Shift, with Ctrl and with Alt, up to Alt-F12.
constexpr std::uint8_t F11 = 0x85;
constexpr std::uint8_t F12 = 0x86;
constexpr std::uint8_t AltF12 = 0x8C;
constexpr std::uint8_t CtrlUp = 0x8D;
}  // namespace scan

// A key's place on the keyboard: its set-1 scan code, with the 0xE0 prefix for the keys an
// enhanced keyboard added at the place of an older one (the separate cursor block, keypad
// Enter and /, Print Screen, Pause).
using KeyPlace = std::uint16_t;

constexpr KeyPlace enhanced(std::uint8_t scanCode) {
  return static_cast<KeyPlace>(0xE000 | scanCode);
}
constexpr std::uint8_t scanCodeAt(KeyPlace place) {
  return static_cast<std::uint8_t>(place & 0xFF);
}

namespace place {
constexpr KeyPlace KeypadEnter = enhanced(scan::Enter);
constexpr KeyPlace KeypadSlash = enhanced(scan::Slash);
constexpr KeyPlace PrintScreen = enhanced(scan::KeypadStar);
constexpr KeyPlace Pause = enhanced(scan::ScrollLock);
constexpr KeyPlace Home = enhanced(scan::Home);
constexpr KeyPlace Up = enhanced(scan::Up);
constexpr KeyPlace PgUp = enhanced(scan::PgUp);
constexpr KeyPlace Left = enhanced(scan::Left);
constexpr KeyPlace Right = enhanced(scan::Right);
constexpr KeyPlace End = enhanced(scan::End);
constexpr KeyPlace Down = enhanced(scan::Down);
constexpr KeyPlace PgDn = enhanced(scan::PgDn);
constexpr KeyPlace Ins = enhanced(scan::Ins);
constexpr KeyPlace Del = enhanced(scan::Del);
}  // namespace place

// The shift keys held with a key, and the Num Lock state.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// What the service gives for the key at a place with the modifiers held (Alt before Ctrl
// before Shift; Num Lock turns the keypad's Shift around): nothing for a place with no key
// and for a combination that gives no key.
std::optional<KeyPress> keyPressAt(KeyPlace place, Modifiers held);

// Whether the key at a place types text: the printable keys, whose plain and shifted
// characters a layout decides.
bool typesText(KeyPlace place);

// Whether Num Lock switches the key at a place between its digit and its cursor key: the
// keypad's digits and its point.
bool numLockSwitches(KeyPlace place);

// The place of the printable key whose plain character this is; nothing for other codes.
std::optional<KeyPlace> placeOfCharacter(std::uint8_t plainCharacter);

}  // namespace keldrav
