// SPDX-License-Identifier: GPL-2.0-or-later
// The window's key events as PC key presses.
#include "host/window/key_events.h"

#include "host/window/keyboard_map.h"
#include "pc/code_page_437.h"

namespace keldrav {

namespace {

bool isEnter(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

bool savesScreen(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_PRINTSCREEN)
    return (key.mod & KMOD_CTRL) == 0;
  return key.scancode == SDL_SCANCODE_F12 && (key.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

// The layout's keycode of a printable key is its unshifted character.
bool isKeysOwnCharacter(const std::vector<char32_t>& characters, SDL_Keycode layoutKey) {
  if (characters.size() != 1)
    return false;
  char32_t character = characters.front();
  if (character >= U'A' && character <= U'Z')
    character += U'a' - U'A';
  return static_cast<SDL_Keycode>(character) == layoutKey;
}

}  // namespace

WindowKey KeyEvents::take(const SDL_Event& event, std::vector<KeyPress>& presses) {
  if (event.type == SDL_TEXTINPUT) {
    takeText(event.text.text, presses);
    return WindowKey::None;
  }
  if (event.type != SDL_KEYDOWN)
    return WindowKey::None;
  settle(presses);
  const SDL_Keysym& key = event.key.keysym;
  const bool first = event.key.repeat == 0;
  if ((key.mod & KMOD_ALT) != 0 && isEnter(key.scancode)) {
    answered_ = true;
    return first ? WindowKey::ToggleFullscreen : WindowKey::None;
  }
  if (savesScreen(key)) {
    answered_ = true;
    return first ? WindowKey::SaveScreen : WindowKey::None;
  }
  if (takesLayoutText(key)) {
    AwaitingText awaiting;
    awaiting.scan = pcScanCode(key.scancode);
    awaiting.layoutKey = key.sym;
    if ((key.mod & KMOD_RALT) != 0)
      awaiting.altPress = pcKeyPress(key);
    awaiting_ = awaiting;
    return WindowKey::None;
  }
  if (auto press = pcKeyPress(key))
    presses.push_back(*press);
  answered_ = true;
  return WindowKey::None;
}

void KeyEvents::endOfEvents(std::vector<KeyPress>& presses) {
  settle(presses);
}

// The right Alt is AltGr on many layouts: the text it makes is the key's AltGr character,
// unless it is the key's own character, which makes it a plain Alt key.
void KeyEvents::takeText(const char* text, std::vector<KeyPress>& presses) {
  if (answered_) {
    answered_ = false;
    return;
  }
  const std::vector<char32_t> characters = decodeUtf8(text).value_or(std::vector<char32_t>{});
  std::uint8_t scan = 0;
  if (awaiting_) {
    scan = awaiting_->scan;
    if (awaiting_->altPress && isKeysOwnCharacter(characters, awaiting_->layoutKey)) {
      presses.push_back(*awaiting_->altPress);
      awaiting_.reset();
      return;
    }
    awaiting_.reset();
  }
  for (char32_t character : characters) {
    if (auto code = codeOfUnicode(character)) {
      presses.push_back({*code, scan});
      scan = 0;
    }
  }
}

std::optional<bool> keypadNumLock(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN)
    return std::nullopt;
  const SDL_Keysym& key = event.key.keysym;
  // SDL numbers the keypad's 1 to 9, 0 and point in a row.
  const bool changedByNumLock =
      key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_PERIOD;
  if (!changedByNumLock || (key.mod & KMOD_SHIFT) != 0)
    return std::nullopt;
  return (key.mod & KMOD_NUM) != 0;
}

// A printable key that made no text: a dead key, which gives nothing, or an Alt key.
void KeyEvents::settle(std::vector<KeyPress>& presses) {
  if (awaiting_ && awaiting_->altPress)
    presses.push_back(*awaiting_->altPress);
  awaiting_.reset();
  answered_ = false;
}

}  // namespace keldrav
