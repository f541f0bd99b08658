// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard table of the window: where each host key sits on the PC keyboard; what the
// PC key gives comes from the PC keyboard's own table.
#include "host/window/keyboard_map.h"

#include "pc/pc_keys.h"

namespace keldrav {

namespace {

// Host key to the PC key at its place.
struct HostKey {
  // The physical key, whatever the user's layout prints on it.
  SDL_Scancode scancode;
  KeyPlace place;
};

// Searched from the top, one entry for each host key, though two host keys may share a PC key, as
// SDL's BACKSLASH and NONUSHASH do. The keypad's digits take the places in scan and the separate
// cursor keys those in place, which keeps KP_7 apart from HOME.
constexpr HostKey kHostKeys[] = {
    {SDL_SCANCODE_ESCAPE, scan::Esc},
    {SDL_SCANCODE_1, scan::Digit1},
    {SDL_SCANCODE_2, scan::Digit2},
    {SDL_SCANCODE_3, scan::Digit3},
    {SDL_SCANCODE_4, scan::Digit4},
    {SDL_SCANCODE_5, scan::Digit5},
    {SDL_SCANCODE_6, scan::Digit6},
    {SDL_SCANCODE_7, scan::Digit7},
    {SDL_SCANCODE_8, scan::Digit8},
    {SDL_SCANCODE_9, scan::Digit9},
    {SDL_SCANCODE_0, scan::Digit0},
    {SDL_SCANCODE_MINUS, scan::Minus},
    {SDL_SCANCODE_EQUALS, scan::Equals},
    {SDL_SCANCODE_BACKSPACE, scan::Backspace},
    {SDL_SCANCODE_TAB, scan::Tab},
    {SDL_SCANCODE_Q, scan::Q},
    {SDL_SCANCODE_W, scan::W},
    {SDL_SCANCODE_E, scan::E},
    {SDL_SCANCODE_R, scan::R},
    {SDL_SCANCODE_T, scan::T},
    {SDL_SCANCODE_Y, scan::Y},
    {SDL_SCANCODE_U, scan::U},
    {SDL_SCANCODE_I, scan::I},
    {SDL_SCANCODE_O, scan::O},
    {SDL_SCANCODE_P, scan::P},
    {SDL_SCANCODE_LEFTBRACKET, scan::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, scan::RightBracket},
    {SDL_SCANCODE_RETURN, scan::Enter},
    {SDL_SCANCODE_A, scan::A},
    {SDL_SCANCODE_S, scan::S},
    {SDL_SCANCODE_D, scan::D},
    {SDL_SCANCODE_F, scan::F},
    {SDL_SCANCODE_G, scan::G},
    {SDL_SCANCODE_H, scan::H},
    {SDL_SCANCODE_J, scan::J},
    {SDL_SCANCODE_K, scan::K},
    {SDL_SCANCODE_L, scan::L},
    {SDL_SCANCODE_SEMICOLON, scan::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, scan::Apostrophe},
    {SDL_SCANCODE_GRAVE, scan::Grave},
    {SDL_SCANCODE_BACKSLASH, scan::Backslash},
    {SDL_SCANCODE_NONUSHASH, scan::Backslash},
    {SDL_SCANCODE_Z, scan::Z},
    {SDL_SCANCODE_X, scan::X},
    {SDL_SCANCODE_C, scan::C},
    {SDL_SCANCODE_V, scan::V},
    {SDL_SCANCODE_B, scan::B},
    {SDL_SCANCODE_N, scan::N},
    {SDL_SCANCODE_M, scan::M},
    {SDL_SCANCODE_COMMA, scan::Comma},
    {SDL_SCANCODE_PERIOD, scan::Period},
    {SDL_SCANCODE_SLASH, scan::Slash},
    {SDL_SCANCODE_KP_MULTIPLY, scan::KeypadStar},
    {SDL_SCANCODE_SPACE, scan::Space},
    {SDL_SCANCODE_F1, scan::F1},
    {SDL_SCANCODE_F2, scan::F2},
    {SDL_SCANCODE_F3, scan::F3},
    {SDL_SCANCODE_F4, scan::F4},
    {SDL_SCANCODE_F5, scan::F5},
    {SDL_SCANCODE_F6, scan::F6},
    {SDL_SCANCODE_F7, scan::F7},
    {SDL_SCANCODE_F8, scan::F8},
    {SDL_SCANCODE_F9, scan::F9},
    {SDL_SCANCODE_F10, scan::F10},
    {SDL_SCANCODE_SCROLLLOCK, scan::ScrollLock},
    {SDL_SCANCODE_KP_7, scan::Home},
    {SDL_SCANCODE_KP_8, scan::Up},
    {SDL_SCANCODE_KP_9, scan::PgUp},
    {SDL_SCANCODE_KP_MINUS, scan::KeypadMinus},
    {SDL_SCANCODE_KP_4, scan::Left},
    {SDL_SCANCODE_KP_5, scan::Keypad5},
    {SDL_SCANCODE_KP_6, scan::Right},
    {SDL_SCANCODE_KP_PLUS, scan::KeypadPlus},
    {SDL_SCANCODE_KP_1, scan::End},
    {SDL_SCANCODE_KP_2, scan::Down},
    {SDL_SCANCODE_KP_3, scan::PgDn},
    {SDL_SCANCODE_KP_0, scan::Ins},
    {SDL_SCANCODE_KP_PERIOD, scan::Del},
    {SDL_SCANCODE_NONUSBACKSLASH, scan::Key102},
    {SDL_SCANCODE_F11, scan::F11Key},
    {SDL_SCANCODE_F12, scan::F12Key},
    {SDL_SCANCODE_KP_ENTER, place::KeypadEnter},
    {SDL_SCANCODE_KP_DIVIDE, place::KeypadSlash},
    {SDL_SCANCODE_PRINTSCREEN, place::PrintScreen},
    {SDL_SCANCODE_PAUSE, place::Pause},
    {SDL_SCANCODE_HOME, place::Home},
    {SDL_SCANCODE_UP, place::Up},
    {SDL_SCANCODE_PAGEUP, place::PgUp},
    {SDL_SCANCODE_LEFT, place::Left},
    {SDL_SCANCODE_RIGHT, place::Right},
    {SDL_SCANCODE_END, place::End},
    {SDL_SCANCODE_DOWN, place::Down},
    {SDL_SCANCODE_PAGEDOWN, place::PgDn},
    {SDL_SCANCODE_INSERT, place::Ins},
    {SDL_SCANCODE_DELETE, place::Del},

};

// A plain search through the table; it runs once or a few times for a key event, not in a tight
// loop.
KeyPlace placeOf(SDL_Scancode scancode) {
  for (const HostKey& host : kHostKeys) {
    if (host.scancode == scancode)
      return host.place;
  }
  // Stands for a key the PC keyboard has no place for here, such as Shift or a media key; the
  // callers pass it on to the PC keyboard's functions without a test.
  return 0;
}

// With Ctrl and Alt a letter is the one the user's layout puts on the key.
SDL_Scancode layoutPosition(const SDL_Keysym& key) {
  // SDL's keycode is the key's unshifted character in the layout, so capitals need no case of
  // their own.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
    // SDL numbers both the letter keycodes and the letter scancodes in a row from A to Z. On an
    // AZERTY layout the key at Q has keycode 'a', an offset of 0, and becomes SDL_SCANCODE_A; 'm'
    // has an offset of 12 and becomes SDL_SCANCODE_M.
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key.sym - SDLK_a));
  }
  // Other keys, and letters outside a to z such as those of a Cyrillic layout, stay at their
  // physical place.
  return key.scancode;
}

}  // namespace

// Answers from the tables alone, without the layout's text. KeyEvents uses it for keys that type
// no text and for the right Alt press it holds back until it knows whether text follows.
std::optional<KeyPress> pcKeyPress(const SDL_Keysym& key) {
  // Each mask covers the left and the right key, so the right Alt counts as Alt here, even where
  // the layout makes it AltGr.
  Modifiers held;
  held.shift = (key.mod & KMOD_SHIFT) != 0;
  held.ctrl = (key.mod & KMOD_CTRL) != 0;
  held.alt = (key.mod & KMOD_ALT) != 0;
  held.numLock = (key.mod & KMOD_NUM) != 0;
  // The place follows the layout's letter, so a Ctrl shortcut goes by the letter on the key and
  // not by where it sits.
  return keyPressAt(placeOf(layoutPosition(key)), held);
}

// Whether KeyEvents must wait for a text event rather than ask pcKeyPress. Only the left Alt rules
// the text out: the right one may be AltGr, so its key waits too, with its Alt press kept in
// reserve. The physical place is asked for, as it matters only whether the key types text, not
// which letter.
bool takesLayoutText(const SDL_Keysym& key) {
  return typesText(placeOf(key.scancode)) && (key.mod & (KMOD_CTRL | KMOD_LALT)) == 0;
}

// Goes by the physical key, unlike pcKeyPress: KeyEvents joins this scan code to the first
// character the layout makes of the key.
std::uint8_t pcScanCode(SDL_Scancode scancode) {
  return scanCodeAt(placeOf(scancode));
}

}  // namespace keldrav
