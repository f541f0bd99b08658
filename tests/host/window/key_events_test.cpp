// SPDX-License-Identifier: GPL-2.0-or-later
// A window's events, in the order SDL gives them, as key presses and the window's own keys:
// the layout's text, dead keys, AltGr, repeats.
#include "host/window/key_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/window/key_codes.h"
#include "pc/pc_keys.h"

namespace keldrav {
namespace {

// A window's events, in the order SDL gives them, as key presses and window keys.
class KeyEventsTest : public testing::Test {
 protected:
  // Builds a zeroed SDL_KEYDOWN event and hands it to the KeyEvents under test. The result is the
  // window's own key, or None. Any press meant for the program lands in presses_ instead, so a
  // test can check both sides of one event.
  WindowKey keyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym = keysym(scancode, sym, mod);
    event.key.repeat = repeat ? 1 : 0;
    return events_.take(event, presses_);
  }
  // Sends the text event that SDL gives after the key down it belongs to, so a test calls this
  // straight after keyDown. SDL_strlcpy cuts the text to the event's fixed array and ends it with
  // a NUL.
  void text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    events_.take(event, presses_);
  }
  // endOfEvents goes first because a key can still be waiting for its text: the Alt-X that closes
  // the AltGr test has no text event, and only the end of the events tells that none will come.
  std::vector<Codes> presses() {
    events_.endOfEvents(presses_);
    return codes(presses_);
  }

  // Carries what one event leaves for the next, so the order of the calls in a test matters.
  KeyEvents events_;
  // Grows over the whole test and is not cleared between calls, so an expected list holds the
  // presses since the test began.
  std::vector<KeyPress> presses_;
};

// 0xF1 is the Unicode value of ñ and 164 its code in code page 437. The scan code stays that of
// the physical key, and the second key shows that the text, 'A', decides the character and not the
// keycode, which is 'a'.
TEST_F(KeyEventsTest, LayoutTextGivesTheCharacterWithTheKeysScanCode) {
  keyDown(SDL_SCANCODE_SEMICOLON, 0xF1, 0);
  text("ñ");
  keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
  text("A");
  EXPECT_EQ(presses(), (std::vector<Codes>{{164, scan::Semicolon}, {'A', scan::A}}));
}

// The keypad key already gives '6' by itself, so the text event after it must not add a second
// press. Without Num Lock the same key gives only the scan code it shares with Right.
TEST_F(KeyEventsTest, KeypadDigitIsOneKeyThoughTheLayoutTypesItToo) {
  keyDown(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM);
  text("6");
  keyDown(SDL_SCANCODE_KP_6, SDLK_KP_6, 0);
  EXPECT_EQ(presses(), (std::vector<Codes>{{'6', scan::Right}, {charCode::None, scan::Right}}));
}

// The first batch of events ends with no text for the dead key, which must then be forgotten.
// Otherwise é, code 130, could come with the apostrophe's scan code or behind a stray press.
TEST_F(KeyEventsTest, DeadKeyGivesNothingAndTheNextKeyItsComposedCharacter) {
  keyDown(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0);
  events_.endOfEvents(presses_);
  keyDown(SDL_SCANCODE_E, SDLK_e, 0);
  text("é");
  EXPECT_EQ(presses(), (std::vector<Codes>{{130, scan::E}}));
}

// The text decides: '@' differs from the key's own '2', so Alt acted as AltGr and the character
// counts. An 'a' from the A key is no new character, so the press keeps its Alt meaning.
TEST_F(KeyEventsTest, RightAltIsAltGrWhenTheLayoutMakesAnotherCharacter) {
  keyDown(SDL_SCANCODE_2, SDLK_2, KMOD_RALT);
  text("@");
  keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_RALT);  // a layout without AltGr: still Alt-A
  text("a");
  keyDown(SDL_SCANCODE_X, SDLK_x, KMOD_RALT);  // no text at all: Alt-X
  EXPECT_EQ(presses(),
            (std::vector<Codes>{
                {'@', scan::Digit2}, {charCode::None, scan::A}, {charCode::None, scan::X}}));
}

// Left Alt never stands for AltGr here, so the "a" that follows neither adds a press nor gives the
// Alt-A press a character.
TEST_F(KeyEventsTest, CtrlAndLeftAltKeysIgnoreTheTextTheyMake) {
  keyDown(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
  keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
  text("a");
  EXPECT_EQ(presses(),
            (std::vector<Codes>{{charCode::ctrl('C'), scan::C}, {charCode::None, scan::A}}));
}

// Each repeat pairs with its own text event, so x comes twice. The arrow makes no text and must
// give its press from the key down alone.
TEST_F(KeyEventsTest, RepeatedKeysRepeat) {
  keyDown(SDL_SCANCODE_X, SDLK_x, 0);
  text("x");
  keyDown(SDL_SCANCODE_X, SDLK_x, 0, true);
  text("x");
  keyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, true);
  EXPECT_EQ(presses(), (std::vector<Codes>{
                           {'x', scan::X}, {'x', scan::X}, {charCode::Enhanced, scan::Right}}));
}

// Text with no key before it is split into one press per character. The euro sign differs from
// 'e', so right Alt counts as AltGr, and the press is dropped instead of falling back to Alt-E.
TEST_F(KeyEventsTest, TextWithoutAKeyOrOutsideTheCharacterSet) {
  text("ab");  // from an input method: no scan code
  keyDown(SDL_SCANCODE_E, SDLK_e, KMOD_RALT);
  text("€");  // not in code page 437: nothing
  EXPECT_EQ(presses(), (std::vector<Codes>{{'a', scan::None}, {'b', scan::None}}));
}

// Of the ten key downs, four act on the window and two are repeats of such keys, which do nothing,
// so that holding Alt-Enter does not switch back and forth. The other four return None because
// they belong to the program, and they are the four presses expected at the end.
TEST_F(KeyEventsTest, AltEnterPrintScreenAndF12BelongToTheWindow) {
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), WindowKey::ToggleFullscreen);
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0), WindowKey::SaveScreen);
  EXPECT_EQ(keyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_F12, SDLK_F12, 0), WindowKey::SaveScreen);
  // Shift and Num Lock leave F12 with the window; Ctrl and Alt below hand it to the program.
  EXPECT_EQ(keyDown(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT | KMOD_NUM), WindowKey::SaveScreen);
  EXPECT_EQ(keyDown(SDL_SCANCODE_F12, SDLK_F12, 0, true), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, 0), WindowKey::None);
  EXPECT_EQ(presses(), (std::vector<Codes>{{charCode::None, scan::CtrlPrtSc},
                                           {charCode::None, 0x8A},  // Ctrl-F12
                                           {charCode::None, scan::AltF12},
                                           {charCode::Enter, scan::Enter}}));
}

// The keypad's keys that Num Lock changes tell its state, unless Shift inverts it; the keys
// themselves go on to the program.
TEST(KeypadNumLockTest, TheKeysThatNumLockChangesTellItsState) {
  const struct {
    SDL_Scancode scancode;
    Uint16 mod;
    Uint32 type;
    // Empty when the event says nothing about Num Lock, which differs from false, known to be off.
    std::optional<bool> numLockOn;
  } cases[] = {
      {SDL_SCANCODE_KP_6, 0, SDL_KEYDOWN, false},
      {SDL_SCANCODE_KP_0, KMOD_NUM, SDL_KEYDOWN, true},
      {SDL_SCANCODE_KP_PERIOD, 0, SDL_KEYDOWN, false},
      {SDL_SCANCODE_KP_1, KMOD_CAPS, SDL_KEYDOWN, false},
      {SDL_SCANCODE_KP_8, KMOD_LSHIFT, SDL_KEYDOWN, std::nullopt},
      {SDL_SCANCODE_KP_8, 0, SDL_KEYUP, std::nullopt},
      {SDL_SCANCODE_KP_ENTER, 0, SDL_KEYDOWN, std::nullopt},
      {SDL_SCANCODE_KP_PLUS, 0, SDL_KEYDOWN, std::nullopt},
      {SDL_SCANCODE_6, 0, SDL_KEYDOWN, std::nullopt},
  };
  for (const auto& test : cases) {
    SDL_Event event{};
    event.type = test.type;
    // The keycode is unknown in each case, so the answer has to come from the scancode and the
    // modifiers.
    event.key.keysym = keysym(test.scancode, SDLK_UNKNOWN, test.mod);
    EXPECT_EQ(keypadNumLock(event), test.numLockOn) << test.scancode << " " << test.mod;
  }
}

}  // namespace
}  // namespace keldrav
