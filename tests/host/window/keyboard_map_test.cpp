// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys as the PC keyboard service gives them: the tables, and the character a
// printable key takes from the user's layout.
#include "host/window/keyboard_map.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/window/key_codes.h"
#include "pc/pc_keys.h"

namespace keldrav {
namespace {

// Runs a table of keys through pcKeyPress and compares the character and scan code that come back,
// then asks takesLayoutText which keys leave their character to the text the layout types. Each
// row holds a scancode, a keycode and modifiers, which keysym packs into one SDL key, and the
// codes expected for it. The table has no plain letters or punctuation, because their character
// comes from the layout; the second test covers those. Rows share no state, so their order does
// not matter and a new one can go anywhere.
struct MapCase {
  // Printed when the row fails, since the codes alone would not tell which key was meant.
  const char* name;
  SDL_Scancode scancode;
  // The key's meaning on the user's layout, while scancode is its physical place. The two disagree
  // in the row for a layout with A where Q is.
  SDL_Keycode sym;
  Uint16 mod;
  // Empty when the key gives the program nothing. That is not the same as a press whose two codes
  // are both None, which is what Ctrl-Break gives.
  std::optional<Codes> expected;
};

constexpr Uint16 kNum = KMOD_NUM;

using charCode::ctrl;

// Shift inverts Num Lock on the keypad: 6 types '6' with exactly one of the two and acts as Right
// with both or neither. Keypad keys and the separate arrows share scan codes, so the character
// tells them apart: None for keypad 6 without its digit, Enhanced for Left. With Ctrl the letter
// follows the layout, so the key at Q that means A gives the codes of Ctrl-A. Ctrl-2 is a press
// without a character, whereas Ctrl-1 is no press at all.
const MapCase kMapCases[] = {
    {"keypad 6, Num Lock on", SDL_SCANCODE_KP_6, SDLK_KP_6, kNum, Codes{'6', scan::Right}},
    {"keypad 6, Num Lock off", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, Codes{charCode::None, scan::Right}},
    {"keypad 6, Num Lock on, Shift", SDL_SCANCODE_KP_6, SDLK_KP_6, kNum | KMOD_LSHIFT,
     Codes{charCode::None, scan::Right}},
    {"keypad 6, Num Lock off, Shift", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_RSHIFT,
     Codes{'6', scan::Right}},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0,
     Codes{charCode::None, scan::Keypad5}},
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, kNum, Codes{'8', scan::Up}},
    {"keypad 0, Num Lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, kNum, Codes{'0', scan::Ins}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNum,
     Codes{charCode::Enter, scan::EnhancedKeypad}},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, Codes{charCode::Esc, scan::Esc}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kNum, Codes{charCode::Enter, scan::Enter}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0,
     Codes{charCode::Backspace, scan::Backspace}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, Codes{charCode::Tab, scan::Tab}},
    {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, Codes{charCode::None, scan::Tab}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, Codes{charCode::None, scan::F1}},
    {"Shift-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, Codes{charCode::None, scan::ShiftF1}},
    {"Ctrl-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RCTRL, Codes{charCode::None, scan::CtrlF1}},
    {"Alt-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, Codes{charCode::None, scan::AltF1}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, Codes{charCode::None, scan::F10}},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, Codes{charCode::None, scan::F11}},
    {"Alt-F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, Codes{charCode::None, scan::AltF12}},
    {"Alt-A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, Codes{charCode::None, scan::A}},
    {"Alt-1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, Codes{charCode::None, scan::AltDigit1}},
    {"Alt-=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, Codes{charCode::None, scan::AltEquals}},
    {"Ctrl-C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, Codes{ctrl('C'), scan::C}},
    {"Ctrl-Shift-C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, Codes{ctrl('C'), scan::C}},
    {"Ctrl-A on a layout with A where Q is", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL,
     Codes{ctrl('A'), scan::A}},
    {"Ctrl-2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, Codes{charCode::None, scan::Digit2}},
    {"Ctrl-]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL,
     Codes{ctrl(']'), scan::RightBracket}},
    {"Ctrl-Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, Codes{charCode::None, scan::None}},
    {"Ctrl-PrtSc", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL,
     Codes{charCode::None, scan::CtrlPrtSc}},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, kNum, Codes{charCode::Enhanced, scan::Left}},
    {"Ctrl-Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL,
     Codes{charCode::Enhanced, scan::CtrlLeft}},
    {"Ctrl-End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, Codes{charCode::Enhanced, scan::CtrlEnd}},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, Codes{charCode::Enhanced, scan::Del}},
    {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, std::nullopt},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, kNum, std::nullopt},
    {"Alt with a keypad digit", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_LALT | kNum, std::nullopt},
    {"Ctrl-1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, std::nullopt},
};

TEST(KeyboardMapTest, KeysGiveWhatThePcKeyboardGives) {
  for (const MapCase& c : kMapCases) {
    // codes carries an empty result through as empty, so one comparison covers both the keys that
    // give codes and those that give nothing.
    EXPECT_EQ(codes(pcKeyPress(keysym(c.scancode, c.sym, c.mod))), c.expected) << c.name;
  }
}

// A true answer means that the character has to come from a text event and not from the table
// above. Shift does not change that, but Ctrl and left Alt do, since their presses are fixed by
// the key itself.
TEST(KeyboardMapTest, PrintableKeysTakeTheirCharacterFromTheLayout) {
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT)));
  // The keycode lies outside ASCII, so a test for ASCII letters alone would miss this key.
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_SEMICOLON, 0xF1, 0)));  // ñ on a Spanish one
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_SPACE, SDLK_SPACE, 0)));
  // Right Alt may be AltGr, so the key has to wait for its text; left Alt below does not.
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_2, SDLK_2, KMOD_RALT)));  // AltGr
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL)));
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT)));
  // Keypad keys print characters too, but the table gives them, so taking the layout's text as
  // well would type each one twice.
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM)));
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0)));
}

}  // namespace
}  // namespace keldrav
