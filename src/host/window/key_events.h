// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the window's key and text events into PC key presses: the keyboard tables for most
// keys, the user's layout (text input) for the characters of the printable keys.
#pragma once

#include <SDL_events.h>

#include <optional>
#include <vector>

#include "pc/machine.h"

namespace keldrav {

// Keys that belong to the window, not to the program: Alt+Enter toggles fullscreen; PrtSc
// (without Ctrl) and F12 (without Ctrl or Alt) save the screen, F12 for the desktops whose
// window manager keeps PrtSc for itself.
enum class WindowKey { None, ToggleFullscreen, SaveScreen };

// For a press of a keypad key that Num Lock changes (the digits and the point) without Shift,
// which would invert it: whether Num Lock is on. Nothing for any other event.
std::optional<bool> keypadNumLock(const SDL_Event& event);

class KeyEvents {
 public:
  // Takes one event; the key presses it gives are appended to `presses`.
  WindowKey take(const SDL_Event& event, std::vector<KeyPress>& presses);
  // Called once the event queue is empty: settles a key still waiting for its text.
  void endOfEvents(std::vector<KeyPress>& presses);

 private:
  // A printable key's press waits for the text that the layout makes of it (none for a
  // dead key). With Alt held it may be an AltGr character, or else the Alt key `altPress`.
  struct AwaitingText {
    std::uint8_t scan = 0;
    std::optional<KeyPress> altPress;
    SDL_Keycode layoutKey = SDLK_UNKNOWN;
  };
  void takeText(const char* text, std::vector<KeyPress>& presses);
  void settle(std::vector<KeyPress>& presses);

  std::optional<AwaitingText> awaiting_;
  // The last key was answered by the tables (or the window): the text the layout makes of
  // it, such as a keypad digit, is not a key of its own.
  bool answered_ = false;
};

}  // namespace keldrav
