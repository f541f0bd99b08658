// SPDX-License-Identifier: GPL-2.0-or-later
// The page's key events as PC key presses: the place of the key (KeyboardEvent.code), the
// layout's character and the real Num Lock state (KeyboardEvent.key), the modifiers.
#include "host/web_keys/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "pc/pc_keys.h"

namespace keldrav {
namespace {

using Codes = std::pair<int, int>;  // character code, scan code

// One keyboard event as the page reports it, with the press it must become. The code tells where
// the key is and the key tells what the layout makes of it; the cases set the two against each
// other to fix which one decides.
struct PageKeyCase {
  const char* name;
  const char* code;
  const char* key;
  int modifiers;
  // Empty when the event gives no press at all. That differs from Ctrl-Break, which is a press
  // whose character is 0 and whose scan code is scan::None.
  std::optional<Codes> expected;
};

// Modifiers are bits that combine with |, as in the case of AltGr reported as Ctrl and Alt.
constexpr int kShift = kPageShift;
constexpr int kCtrl = kPageCtrl;
constexpr int kAlt = kPageAlt;

// On the keypad the reported key decides between digit and cursor key, even with Shift: "8" gives
// the character '8' and "ArrowUp" gives 0, both with scan::Up. The Num Lock bit settles it where
// the key is "Unidentified". A plain letter keeps the scan code of its place, so an "a" on KeyQ
// gives scan::Q, but with Ctrl or Alt it gives scan::A. Characters become code page 437 codes, so
// ñ is 164 and € gives nothing.
const PageKeyCase kPageKeyCases[] = {
    {"keypad 8 naming its digit: Num Lock on", "Numpad8", "8", 0, Codes{'8', scan::Up}},
    {"keypad 8 naming its cursor key: Num Lock off", "Numpad8", "ArrowUp", 0, Codes{0, scan::Up}},
    {"keypad 8 with Shift and Num Lock on", "Numpad8", "ArrowUp", kShift, Codes{0, scan::Up}},
    {"keypad 8 with Shift and Num Lock off", "Numpad8", "8", kShift, Codes{'8', scan::Up}},
    {"keypad 6, Num Lock reported, key unknown", "Numpad6", "Unidentified", kPageNumLock,
     Codes{'6', scan::Right}},
    {"keypad 3 naming its cursor key", "Numpad3", "PageDown", 0, Codes{0, scan::PgDn}},
    {"keypad Enter", "NumpadEnter", "Enter", 0, Codes{charCode::Enter, scan::EnhancedKeypad}},
    {"Enter", "Enter", "Enter", 0, Codes{charCode::Enter, scan::Enter}},
    {"Esc", "Escape", "Escape", 0, Codes{charCode::Esc, scan::Esc}},
    {"Backspace", "Backspace", "Backspace", 0, Codes{charCode::Backspace, scan::Backspace}},
    {"Shift-Tab", "Tab", "Tab", kShift, Codes{0, scan::Tab}},
    {"F1", "F1", "F1", 0, Codes{0, scan::F1}},
    {"Alt-F12", "F12", "F12", kAlt, Codes{0, scan::AltF12}},
    {"cursor Up", "ArrowUp", "ArrowUp", 0, Codes{charCode::Enhanced, scan::Up}},
    {"Ctrl-Left", "ArrowLeft", "ArrowLeft", kCtrl, Codes{charCode::Enhanced, scan::CtrlLeft}},
    {"Ctrl-Break", "Pause", "Cancel", kCtrl, Codes{0, scan::None}},
    {"a letter", "KeyA", "a", 0, Codes{'a', scan::A}},
    {"a capital", "KeyA", "A", kShift, Codes{'A', scan::A}},
    {"a letter where another layout puts it: the key's place", "KeyQ", "a", 0, Codes{'a', scan::Q}},
    {"Ctrl and a letter follow the layout", "KeyQ", "a", kCtrl,
     Codes{charCode::ctrl('A'), scan::A}},
    {"Alt and a letter follow the layout", "KeyQ", "a", kAlt, Codes{0, scan::A}},
    {"Ctrl-C", "KeyC", "c", kCtrl, Codes{charCode::ctrl('C'), scan::C}},
    {"the Spanish layout's n with tilde", "Semicolon", "ñ", 0, Codes{164, scan::Semicolon}},
    {"AltGr's character", "Digit2", "@", kPageAltGraph, Codes{'@', scan::Digit2}},
    {"AltGr reported as Ctrl and Alt", "Digit2", "@", kCtrl | kAlt | kPageAltGraph,
     Codes{'@', scan::Digit2}},
    {"Space", "Space", " ", 0, Codes{' ', scan::Space}},
    {"a character from a key the PC lacks", "IntlRo", "/", 0, Codes{'/', scan::None}},
    {"a dead key gives nothing", "BracketLeft", "Dead", 0, std::nullopt},
    {"a character code page 437 lacks", "Digit5", "€", kPageAltGraph, std::nullopt},
    {"a modifier alone", "ShiftLeft", "Shift", kShift, std::nullopt},
    {"a key the PC lacks", "AudioVolumeUp", "AudioVolumeUp", 0, std::nullopt},
};

// The table is run through pageKeyPress, and a mismatch is reported with its case name while the
// loop goes on to the remaining cases.
TEST(PageKeys, EventsBecomeWhatThePcKeyboardServiceGives) {
  for (const PageKeyCase& c : kPageKeyCases) {
    const std::optional<KeyPress> press = pageKeyPress(c.code, c.key, c.modifiers);
    // Reduced to a pair of codes so that a press and an absent press compare with the table in one
    // step.
    std::optional<Codes> got;
    if (press)
      got = Codes{press->character, press->scan};
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The page's text field types a file name key by key, as the keyboard would.
TEST(PageKeys, TypedCharactersAreTheKeysThatTypeThem) {
  // No place is known here, just the character, so the scan code is looked up from it. "_" and "ñ"
  // still give their character, with scan::None. The text must be exactly one character, not one
  // byte: "ñ" takes two bytes in UTF-8 and is accepted, while "ab" and the empty text are not.
  const struct {
    const char* character;
    std::optional<Codes> expected;
  } cases[] = {
      {"a", Codes{'a', scan::A}},
      {"Z", Codes{'Z', scan::Z}},
      {"7", Codes{'7', scan::Digit7}},
      {".", Codes{'.', scan::Period}},
      {" ", Codes{' ', scan::Space}},
      {"_", Codes{'_', scan::None}},
      {"ñ", Codes{164, scan::None}},
      {"€", std::nullopt},
      {"ab", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [character, expected] : cases) {
    // A character that cannot be typed comes back empty and must stay so in the comparison below.
    const std::optional<KeyPress> press = typedKeyPress(character);
    std::optional<Codes> got;
    if (press)
      got = Codes{press->character, press->scan};
    EXPECT_EQ(got, expected) << character;
  }
}

// Covers places that the table of events above leaves out, such as the punctuation keys and the
// keypad's operators.
TEST(PageKeys, EveryPlaceOfTheMainBlockAndKeypadIsAPcKey) {
  for (const char* code :
       {"Digit1",        "Minus",          "Equal",          "BracketRight", "Quote",
        "Backquote",     "Backslash",      "Comma",          "Period",       "Slash",
        "IntlBackslash", "NumpadMultiply", "NumpadSubtract", "NumpadAdd",    "NumpadDecimal",
        "NumpadDivide",  "Numpad0",        "Insert",         "Delete",       "Home",
        "End",           "PageUp",         "PageDown",       "F10",          "F11",
        "ScrollLock"}) {
    // Passes for a scan code other than 0, so it shows that the place is known but not that it is
    // the right one; exact codes are compared in the event table.
    EXPECT_NE(placeOfCode(code), 0) << code;
  }
}

}  // namespace
}  // namespace keldrav
