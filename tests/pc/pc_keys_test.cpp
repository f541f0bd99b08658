// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard service's presses for the PC's keys, plain and with Shift, Ctrl, Alt and Num
// Lock.
#include "pc/pc_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace keldrav {
namespace {

// Every code a printable key types plain leads to that key, and the key types it back; no
// other code has a key.
TEST(PcKeysTest, EveryPlainCharacterRoundTripsThroughItsKey) {
  // The 48 characters typed with no modifier held. Capitals and signs such as '!' need Shift, so
  // they must have no place here.
  const std::string typedPlain = "abcdefghijklmnopqrstuvwxyz0123456789 -=[];'`\\,./";
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<std::uint8_t>(value);
    SCOPED_TRACE(value);
    const std::optional<KeyPlace> place = placeOfCharacter(code);
    // Checks both directions at once: a listed character must have a place and an unlisted one
    // must not. Code 0 counts as unlisted, since find does not look at the string's terminating
    // NUL.
    ASSERT_EQ(place.has_value(), typedPlain.find(static_cast<char>(code)) != std::string::npos);
    if (!place)
      continue;
    EXPECT_TRUE(typesText(*place));
    // An empty Modifiers means that nothing is held, Num Lock included.
    const std::optional<KeyPress> press = keyPressAt(*place, {});
    ASSERT_TRUE(press);
    EXPECT_EQ(press->character, code);
    // A place is not always the scan code the program sees, so the expected value comes from
    // scanCodeAt and not from the place itself.
    EXPECT_EQ(press->scan, scanCodeAt(*place));
  }
}

// Goes through the choice of codes for each kind of key as modifiers change. The results are
// optional: a press with character 0 still reaches the program, an empty one does not.
TEST(PcKeysTest, PressesWithTheModifiersHeld) {
  struct Case {
    const char* what;
    // Keys that share a scan code have places of their own: scan::Up is keypad 8 and place::Up the
    // separate arrow, yet both give scan::Up when pressed plain.
    KeyPlace place;
    Modifiers held;
    std::optional<KeyPress> press;
  };
  constexpr Modifiers kShift{.shift = true};
  constexpr Modifiers kCtrl{.ctrl = true};
  constexpr Modifiers kAlt{.alt = true};
  constexpr Modifiers kNumLock{.numLock = true};
  // Alt wins over Ctrl: with both held A gives character 0, with Ctrl alone 1. Num Lock and Shift
  // cancel out on keypad 8, so it types '8' with one of them and moves up with both. The separate
  // Up key ignores Num Lock.
  const Case cases[] = {
      {"Esc", scan::Esc, {}, KeyPress{charCode::Esc, scan::Esc}},
      {"Shift-A", scan::A, kShift, KeyPress{'A', scan::A}},
      {"Ctrl-A", scan::A, kCtrl, KeyPress{1, scan::A}},
      {"Alt-A", scan::A, kAlt, KeyPress{0, scan::A}},
      {"Alt before Ctrl", scan::A, {.ctrl = true, .alt = true}, KeyPress{0, scan::A}},
      {"Ctrl-1 gives nothing", scan::Digit1, kCtrl, std::nullopt},
      {"Ctrl-2 is NUL", scan::Digit2, kCtrl, KeyPress{0, scan::Digit2}},
      {"Alt-1", scan::Digit1, kAlt, KeyPress{0, scan::AltDigit1}},
      {"Ctrl-Enter", scan::Enter, kCtrl, KeyPress{'\n', scan::Enter}},
      {"keypad 8", scan::Up, {}, KeyPress{0, scan::Up}},
      {"keypad 8, Num Lock", scan::Up, kNumLock, KeyPress{'8', scan::Up}},
      {"keypad 8, Num Lock, Shift",
       scan::Up,
       {.shift = true, .numLock = true},
       KeyPress{0, scan::Up}},
      {"keypad 8, Shift", scan::Up, kShift, KeyPress{'8', scan::Up}},
      {"Up", place::Up, kNumLock, KeyPress{charCode::Enhanced, scan::Up}},
      {"Alt-Up", place::Up, kAlt, KeyPress{0, 0x98}},
      {"Ctrl-Up", place::Up, kCtrl, KeyPress{charCode::Enhanced, scan::CtrlUp}},
      {"F1", scan::F1, {}, KeyPress{0, scan::F1}},
      {"Shift-F1", scan::F1, kShift, KeyPress{0, scan::ShiftF1}},
      {"F11", scan::F11Key, {}, KeyPress{0, scan::F11}},
      {"Alt-F12", scan::F12Key, kAlt, KeyPress{0, scan::AltF12}},
      {"keypad Enter", place::KeypadEnter, {}, KeyPress{charCode::Enter, scan::EnhancedKeypad}},
      {"Ctrl-Break", place::Pause, kCtrl, KeyPress{0, scan::None}},
      {"Pause alone", place::Pause, {}, std::nullopt},
      {"Print Screen alone", place::PrintScreen, {}, std::nullopt},
      {"no key there", 0x7F, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keyPressAt(c.place, c.held), c.press);
  }
}

TEST(PcKeysTest, NumLockSwitchesOnlyTheKeypadsDigitsAndPoint) {
  // These eleven are the keypad's 0 to 9 and its point, named by what they do without Num Lock.
  for (const KeyPlace keypad : std::initializer_list<KeyPlace>{
           scan::Ins, scan::End, scan::Down, scan::PgDn, scan::Left, scan::Keypad5, scan::Right,
           scan::Home, scan::Up, scan::PgUp, scan::Del}) {
    EXPECT_TRUE(numLockSwitches(keypad)) << keypad;
  }
  // place::Up and place::Del are the separate keys with the same functions, so a check by function
  // or scan code alone would wrongly include them.
  for (const KeyPlace other : std::initializer_list<KeyPlace>{
           place::Up, place::Del, scan::KeypadPlus, scan::Digit1, scan::A})
    EXPECT_FALSE(numLockSwitches(other)) << other;
}

}  // namespace
}  // namespace keldrav
