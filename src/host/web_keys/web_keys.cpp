// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keyboard table and the layout's characters.
#include "host/web_keys/web_keys.h"

#include <array>
#include <string>

#include "pc/code_page_437.h"
#include "pc/pc_keys.h"

namespace keldrav {

namespace {

// KeyboardEvent.code to the PC key at that place.
struct PageKey {
  std::string_view code;
  KeyPlace place;
};

// The keypad's digit keys take the places named in scan (Numpad7 is scan::Home), while the
// separate cursor keys take those in place (Home is place::Home); the two must not be swapped, or
// the keys could no longer be told apart. Shift, Ctrl, Alt and the lock keys other than ScrollLock
// have no entry.
constexpr std::array kPageKeys{
    PageKey{"Escape", scan::Esc},
    PageKey{"Digit1", scan::Digit1},
    PageKey{"Digit2", scan::Digit2},
    PageKey{"Digit3", scan::Digit3},
    PageKey{"Digit4", scan::Digit4},
    PageKey{"Digit5", scan::Digit5},
    PageKey{"Digit6", scan::Digit6},
    PageKey{"Digit7", scan::Digit7},
    PageKey{"Digit8", scan::Digit8},
    PageKey{"Digit9", scan::Digit9},
    PageKey{"Digit0", scan::Digit0},
    PageKey{"Minus", scan::Minus},
    PageKey{"Equal", scan::Equals},
    PageKey{"Backspace", scan::Backspace},
    PageKey{"Tab", scan::Tab},
    PageKey{"KeyQ", scan::Q},
    PageKey{"KeyW", scan::W},
    PageKey{"KeyE", scan::E},
    PageKey{"KeyR", scan::R},
    PageKey{"KeyT", scan::T},
    PageKey{"KeyY", scan::Y},
    PageKey{"KeyU", scan::U},
    PageKey{"KeyI", scan::I},
    PageKey{"KeyO", scan::O},
    PageKey{"KeyP", scan::P},
    PageKey{"BracketLeft", scan::LeftBracket},
    PageKey{"BracketRight", scan::RightBracket},
    PageKey{"Enter", scan::Enter},
    PageKey{"KeyA", scan::A},
    PageKey{"KeyS", scan::S},
    PageKey{"KeyD", scan::D},
    PageKey{"KeyF", scan::F},
    PageKey{"KeyG", scan::G},
    PageKey{"KeyH", scan::H},
    PageKey{"KeyJ", scan::J},
    PageKey{"KeyK", scan::K},
    PageKey{"KeyL", scan::L},
    PageKey{"Semicolon", scan::Semicolon},
    PageKey{"Quote", scan::Apostrophe},
    PageKey{"Backquote", scan::Grave},
    PageKey{"Backslash", scan::Backslash},
    PageKey{"KeyZ", scan::Z},
    PageKey{"KeyX", scan::X},
    PageKey{"KeyC", scan::C},
    PageKey{"KeyV", scan::V},
    PageKey{"KeyB", scan::B},
    PageKey{"KeyN", scan::N},
    PageKey{"KeyM", scan::M},
    PageKey{"Comma", scan::Comma},
    PageKey{"Period", scan::Period},
    PageKey{"Slash", scan::Slash},
    PageKey{"NumpadMultiply", scan::KeypadStar},
    PageKey{"Space", scan::Space},
    PageKey{"F1", scan::F1},
    PageKey{"F2", scan::F2},
    PageKey{"F3", scan::F3},
    PageKey{"F4", scan::F4},
    PageKey{"F5", scan::F5},
    PageKey{"F6", scan::F6},
    PageKey{"F7", scan::F7},
    PageKey{"F8", scan::F8},
    PageKey{"F9", scan::F9},
    PageKey{"F10", scan::F10},
    PageKey{"ScrollLock", scan::ScrollLock},
    PageKey{"Numpad7", scan::Home},
    PageKey{"Numpad8", scan::Up},
    PageKey{"Numpad9", scan::PgUp},
    PageKey{"NumpadSubtract", scan::KeypadMinus},
    PageKey{"Numpad4", scan::Left},
    PageKey{"Numpad5", scan::Keypad5},
    PageKey{"Numpad6", scan::Right},
    PageKey{"NumpadAdd", scan::KeypadPlus},
    PageKey{"Numpad1", scan::End},
    PageKey{"Numpad2", scan::Down},
    PageKey{"Numpad3", scan::PgDn},
    PageKey{"Numpad0", scan::Ins},
    PageKey{"NumpadDecimal", scan::Del},
    PageKey{"IntlBackslash", scan::Key102},
    PageKey{"F11", scan::F11Key},
    PageKey{"F12", scan::F12Key},
    PageKey{"NumpadEnter", place::KeypadEnter},
    PageKey{"NumpadDivide", place::KeypadSlash},
    PageKey{"PrintScreen", place::PrintScreen},
    PageKey{"Pause", place::Pause},
    PageKey{"Home", place::Home},
    PageKey{"ArrowUp", place::Up},
    PageKey{"PageUp", place::PgUp},
    PageKey{"ArrowLeft", place::Left},
    PageKey{"ArrowRight", place::Right},
    PageKey{"End", place::End},
    PageKey{"ArrowDown", place::Down},
    PageKey{"PageDown", place::PgDn},
    PageKey{"Insert", place::Ins},
    PageKey{"Delete", place::Del},
};

// The one character a key event's key names, if it names a character rather than a key
// ("Enter", "ArrowUp", "Dead").
std::optional<char32_t> characterOf(std::string_view key) {
  // A name such as "Enter" decodes to five characters and so gives nothing, as does a character
  // written as two code points.
  const auto characters = decodeUtf8(key);
  if (!characters || characters->size() != 1)
    return std::nullopt;
  return characters->front();
}

// With Ctrl and Alt a letter is the one the user's layout puts on the key.
KeyPlace layoutPosition(KeyPlace place, std::optional<char32_t> character) {
  // Without a character there is no letter to follow, so the key keeps its physical place.
  if (!character)
    return place;
  // Folded to a capital, since the table's codes are spelled with one: on an AZERTY layout the key
  // at KeyQ gives "a", which becomes "KeyA" and so the place of A.
  char32_t letter = *character;
  if (letter >= U'a' && letter <= U'z')
    letter -= U'a' - U'A';
  // Digits, signs and letters outside A to Z stay at the physical place.
  if (letter < U'A' || letter > U'Z')
    return place;
  // The cast loses nothing, as only A to Z get here, and the table has an entry for each of them.
  return placeOfCode(std::string("Key") + static_cast<char>(letter));
}

}  // namespace

// Compares the codes exactly, case included, from the top of the table.
KeyPlace placeOfCode(std::string_view code) {
  for (const PageKey& page : kPageKeys) {
    if (page.code == code)
      return page.place;
  }
  // No place in use may be 0: pageKeyPress takes it to mean a key the table does not know.
  return 0;
}

// Tries three answers in order: nothing for a dead key, the layout's character for a key that
// types text, and last the PC keyboard's own table for the place and modifiers.
std::optional<KeyPress> pageKeyPress(std::string_view code, std::string_view key, int modifiers) {
  const KeyPlace place = placeOfCode(code);
  const std::optional<char32_t> character = characterOf(key);
  const bool ctrl = (modifiers & kPageCtrl) != 0;
  const bool alt = (modifiers & kPageAlt) != 0;
  const bool altGraph = (modifiers & kPageAltGraph) != 0;
  // Some systems report AltGr as Ctrl and Alt together; its character is the layout's.
  const bool layoutText = altGraph || (!ctrl && !alt);
  // With Ctrl or Alt alone a dead key goes on instead: "Dead" is no single character, so the press
  // is worked out from its physical place.
  if (key == "Dead" && layoutText)
    return std::nullopt;
  // A place of 0 is let through so that a key with an unknown code still types the character it
  // names.
  if ((place == 0 || typesText(place)) && layoutText && character) {
    // The layout may give a character that code page 437 lacks, such as the euro sign; the key
    // then gives nothing.
    const auto pcCharacter = codeOfUnicode(*character);
    if (!pcCharacter)
      return std::nullopt;
    // The character comes from the layout but the scan code from the physical key, so the two need
    // not belong together on a US keyboard.
    return KeyPress{*pcCharacter, scanCodeAt(place)};
  }
  Modifiers held;
  held.shift = (modifiers & kPageShift) != 0;
  // Where AltGr comes with Ctrl and Alt set, both are dropped, or the key would be looked up as a
  // Ctrl+Alt press.
  held.ctrl = ctrl && !altGraph;
  held.alt = alt && !altGraph;
  // Replaced below for the keypad keys: "7" without Shift gives on, "Home" without Shift gives
  // off, and "Home" with Shift gives on, because Shift inverts Num Lock.
  held.numLock = (modifiers & kPageNumLock) != 0;
  // A keypad key names its digit when Num Lock (with Shift, not) makes it one, and its cursor
  // key otherwise: the real state of Num Lock, whether or not the browser reports it.
  if (numLockSwitches(place) && key != "Unidentified")
    held.numLock = character.has_value() != held.shift;
  // Only here does the place follow the layout's letter, so that Ctrl with the key marked A gives
  // Ctrl+A wherever that key sits.
  return keyPressAt(layoutPosition(place, character), held);
}

// Looks for a key in steps: one with this plain character, then a letter key with Shift, then the
// bare character. There is no key event to go by, so the PC keyboard's table supplies the place.
std::optional<KeyPress> typedKeyPress(std::string_view character) {
  const std::optional<char32_t> one = characterOf(character);
  if (!one)
    return std::nullopt;
  const auto code = codeOfUnicode(*one);
  if (!code)
    return std::nullopt;
  if (const auto place = placeOfCharacter(*code))
    return keyPressAt(*place, {});
  // The lookup above is by plain character, so a capital is tried again as its small letter: 'A'
  // is 65, 65 - 65 + 97 is 97, 'a', and its key is then pressed with Shift.
  if (*code >= 'A' && *code <= 'Z') {
    if (const auto place = placeOfCharacter(static_cast<std::uint8_t>(*code - 'A' + 'a')))
      return keyPressAt(*place, {.shift = true});
  }
  // The character still reaches the program, with scan::None in place of a key's scan code.
  return KeyPress{*code, scan::None};
}

}  // namespace keldrav
