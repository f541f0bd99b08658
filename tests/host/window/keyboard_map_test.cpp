// The window's keys as the PC keyboard service gives them: the tables, the user's layout
// through text input, and the keyboard buffer between the window and the program.
#include "host/window/keyboard_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/window/key_events.h"
#include "host/window/window_keyboard.h"
#include "pc/pc_keys.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

// A key press as its character code and scan code, for comparing and printing.
using Codes = std::pair<int, int>;

std::optional<Codes> codes(std::optional<KeyPress> key) {
  if (!key)
    return std::nullopt;
  return Codes{key->character, key->scan};
}

std::vector<Codes> codes(const std::vector<KeyPress>& keys) {
  std::vector<Codes> out;
  for (const KeyPress& key : keys)
    out.push_back({key.character, key.scan});
  return out;
}

SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

struct MapCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  std::optional<Codes> expected;
};

constexpr Uint16 kNum = KMOD_NUM;

using charCode::ctrl;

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
    EXPECT_EQ(codes(pcKeyPress(keysym(c.scancode, c.sym, c.mod))), c.expected) << c.name;
  }
}

TEST(KeyboardMapTest, PrintableKeysTakeTheirCharacterFromTheLayout) {
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT)));
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_SEMICOLON, 0xF1, 0)));  // ñ on a Spanish one
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_SPACE, SDLK_SPACE, 0)));
  EXPECT_TRUE(takesLayoutText(keysym(SDL_SCANCODE_2, SDLK_2, KMOD_RALT)));  // AltGr
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL)));
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT)));
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM)));
  EXPECT_FALSE(takesLayoutText(keysym(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0)));
}

// A window's events, in the order SDL gives them, as key presses and window keys.
class KeyEventsTest : public testing::Test {
 protected:
  WindowKey keyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym = keysym(scancode, sym, mod);
    event.key.repeat = repeat ? 1 : 0;
    return events_.take(event, presses_);
  }
  void text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    events_.take(event, presses_);
  }
  std::vector<Codes> presses() {
    events_.endOfEvents(presses_);
    return codes(presses_);
  }

  KeyEvents events_;
  std::vector<KeyPress> presses_;
};

TEST_F(KeyEventsTest, LayoutTextGivesTheCharacterWithTheKeysScanCode) {
  keyDown(SDL_SCANCODE_SEMICOLON, 0xF1, 0);
  text("ñ");
  keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
  text("A");
  EXPECT_EQ(presses(), (std::vector<Codes>{{164, scan::Semicolon}, {'A', scan::A}}));
}

TEST_F(KeyEventsTest, KeypadDigitIsOneKeyThoughTheLayoutTypesItToo) {
  keyDown(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM);
  text("6");
  keyDown(SDL_SCANCODE_KP_6, SDLK_KP_6, 0);
  EXPECT_EQ(presses(), (std::vector<Codes>{{'6', scan::Right}, {charCode::None, scan::Right}}));
}

TEST_F(KeyEventsTest, DeadKeyGivesNothingAndTheNextKeyItsComposedCharacter) {
  keyDown(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0);
  events_.endOfEvents(presses_);
  keyDown(SDL_SCANCODE_E, SDLK_e, 0);
  text("é");
  EXPECT_EQ(presses(), (std::vector<Codes>{{130, scan::E}}));
}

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

TEST_F(KeyEventsTest, CtrlAndLeftAltKeysIgnoreTheTextTheyMake) {
  keyDown(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
  keyDown(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
  text("a");
  EXPECT_EQ(presses(), (std::vector<Codes>{{ctrl('C'), scan::C}, {charCode::None, scan::A}}));
}

TEST_F(KeyEventsTest, RepeatedKeysRepeat) {
  keyDown(SDL_SCANCODE_X, SDLK_x, 0);
  text("x");
  keyDown(SDL_SCANCODE_X, SDLK_x, 0, true);
  text("x");
  keyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, true);
  EXPECT_EQ(presses(), (std::vector<Codes>{
                           {'x', scan::X}, {'x', scan::X}, {charCode::Enhanced, scan::Right}}));
}

TEST_F(KeyEventsTest, TextWithoutAKeyOrOutsideTheCharacterSet) {
  text("ab");  // from an input method: no scan code
  keyDown(SDL_SCANCODE_E, SDLK_e, KMOD_RALT);
  text("€");  // not in code page 437: nothing
  EXPECT_EQ(presses(), (std::vector<Codes>{{'a', scan::None}, {'b', scan::None}}));
}

TEST_F(KeyEventsTest, AltEnterAndPrintScreenBelongToTheWindow) {
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), WindowKey::ToggleFullscreen);
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0), WindowKey::SaveScreen);
  EXPECT_EQ(keyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL), WindowKey::None);
  EXPECT_EQ(keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, 0), WindowKey::None);
  EXPECT_EQ(presses(), (std::vector<Codes>{{charCode::None, scan::CtrlPrtSc},
                                           {charCode::Enter, scan::Enter}}));
}

TEST(WindowKeyboardTest, KeysWaitInOrderInABufferOfFifteen) {
  WindowKeyboard keyboard;
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  for (std::uint8_t key = 1; key <= 16; ++key)
    keyboard.press({key, 0});
  EXPECT_EQ(keyboard.takeBells(), 1);  // the sixteenth is lost with a beep
  for (std::uint8_t key = 1; key <= 15; ++key) {
    ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
    EXPECT_EQ(keyboard.takeKey().character, key);
  }
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
}

TEST(WindowKeyboardTest, DiscardedKeysAreGone) {
  WindowKeyboard keyboard;
  keyboard.press({'a', scan::A});
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
}

TEST(WindowKeyboardTest, ClosedWindowEndsEveryLaterCheck) {
  WindowKeyboard keyboard;
  keyboard.press({'a', scan::A});
  keyboard.close();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Shutdown);
  EXPECT_EQ(keyboard.checkKey(true), KeyState::Shutdown);
}

TEST(WindowKeyboardTest, BellsAndNewPicturesWakeTheWindowThread) {
  resetVideoState();
  int wakes = 0;
  WindowKeyboard keyboard([&wakes] { ++wakes; });
  keyboard.ring();
  keyboard.ring();
  EXPECT_EQ(keyboard.takeBells(), 2);
  EXPECT_EQ(keyboard.takeBells(), 0);
  EXPECT_EQ(wakes, 2);
  keyboard.checkKey(true);
  EXPECT_EQ(wakes, 2) << "nothing drawn";
  { VideoAccess video; }
  keyboard.checkKey(false);
  keyboard.checkKey(true);
  EXPECT_EQ(wakes, 3) << "one wake for what was drawn before a check";
}

// Quiet key checks on a program thread, as a program that waits for a key makes them, until
// one finds something other than Empty.
class QuietProgram {
 public:
  explicit QuietProgram(WindowKeyboard& keyboard)
      : keyboard_(keyboard), thread_([this] {
          KeyState state = KeyState::Empty;
          while (state == KeyState::Empty) {
            state = keyboard_.checkKey(true);
            ++checks_;
          }
          found_ = state;
        }) {}
  ~QuietProgram() {
    if (thread_.joinable())
      thread_.join();
  }

  // True once the program waits in a check after at least this many ended, false if it does
  // not within 10 s.
  bool waitsAfter(long checks) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(keyboard_.programWaits() && checks_ >= checks)) {
      if (std::chrono::steady_clock::now() > giveUp)
        return false;
      std::this_thread::yield();
    }
    return true;
  }
  long checks() const { return checks_; }
  KeyState found() {
    thread_.join();
    return found_;
  }

 private:
  WindowKeyboard& keyboard_;
  std::atomic<long> checks_{0};
  KeyState found_ = KeyState::Empty;
  std::thread thread_;
};

TEST(WindowKeyboardTest, AQuietProgramWaitsInItsCheckUntilAKeyOrTheClose) {
  const struct {
    const char* what;
    std::function<void(WindowKeyboard&)> arrive;
    KeyState found;
  } cases[] = {
      {"a key",
       [](WindowKeyboard& keyboard) {
         keyboard.press({'a', scan::A});
       },
       KeyState::Waiting},
      {"the close", [](WindowKeyboard& keyboard) { keyboard.close(); }, KeyState::Shutdown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowKeyboard keyboard;
    QuietProgram program(keyboard);
    ASSERT_TRUE(program.waitsAfter(0));
    const long checks = program.checks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(program.checks(), checks) << "a waiting program checks no more";
    c.arrive(keyboard);
    EXPECT_EQ(program.found(), c.found);
  }
}

TEST(WindowKeyboardTest, AfterTheKeyThatEndedAWaitTheNextChecksFindNothingAtOnce) {
  // A program that stores what it has when a check finds no key (the pen) sees the same
  // checks whether it waited for the key or not.
  WindowKeyboard keyboard;
  {
    QuietProgram program(keyboard);
    ASSERT_TRUE(program.waitsAfter(0));
    keyboard.press({'6', scan::Right});
    ASSERT_EQ(program.found(), KeyState::Waiting);
  }
  keyboard.takeKey();
  // Closes the keyboard if a check below waits, so that it fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread guard([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    keyboard.close();
  });
  for (int check = 0; check < 50; ++check)
    EXPECT_EQ(keyboard.checkKey(true), KeyState::Empty) << check;
  done = true;
  guard.join();
}

TEST(WindowKeyboardTest, AWakeEndsTheWaitWithOneEmptyCheck) {
  WindowKeyboard keyboard;
  QuietProgram program(keyboard);
  ASSERT_TRUE(program.waitsAfter(0));
  const long checks = program.checks();
  keyboard.wake();
  EXPECT_TRUE(program.waitsAfter(checks + 1));
  EXPECT_EQ(program.checks(), checks + 1);
  keyboard.close();
  EXPECT_EQ(program.found(), KeyState::Shutdown);
}

}  // namespace
}  // namespace keldrav
