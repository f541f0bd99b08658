// SPDX-License-Identifier: GPL-2.0-or-later
// The keys the host types before the keyboard's: the way from the title to the load screen's
// answer, taken first and in order, with the keyboard's own after them.
#include "host/run/typed_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

namespace keldrav {
namespace {

class QueueKeys final : public KeySource {
 public:
  std::deque<KeyPress> keys;
  int discards = 0;
  KeyState checkKey(bool) override {
    return keys.empty() ? KeyState::EndOfInput : KeyState::Waiting;
  }
  KeyPress takeKey() override {
    const KeyPress key = keys.front();
    keys.pop_front();
    return key;
  }
  void discardKeys() override {
    ++discards;
    keys.clear();
  }
};

TEST(TypedKeys, TheWayToTheLoadScreenIsTheKeysAPersonPresses) {
  // A key past the title, Esc out of drawing and out of playing, C and Enter at the menu.
  const std::vector<KeyPress> toLoadScreen = {
      {0x0D, 0x1C}, {0x1B, 0x01}, {0x1B, 0x01}, {'c', 0x2E}, {0x0D, 0x1C}};
  const struct {
    const char* name;
    std::string characters;  // the name's codes as typed, then Enter
  } cases[] = {
      {"W.t", "W.t\r"},
      {"se\xC3\xB1"
       "a.txt",
       "se\xA4"
       "a.txt\r"},  // ñ as the PC's code
  };
  for (const auto& [name, characters] : cases) {
    const std::vector<KeyPress> keys = keysToLoad(name);
    ASSERT_EQ(keys.size(), toLoadScreen.size() + characters.size());
    EXPECT_TRUE(std::equal(toLoadScreen.begin(), toLoadScreen.end(), keys.begin()));
    std::string typed;
    for (std::size_t index = toLoadScreen.size(); index < keys.size(); ++index)
      typed.push_back(static_cast<char>(keys[index].character));
    EXPECT_EQ(typed, characters);
  }
}

TEST(TypedKeys, TheTypedKeysComeFirstThenTheKeyboardAsItIs) {
  QueueKeys keyboard;
  keyboard.keys = {{'x', 0x2D}};
  int typed = 0;
  TypedKeys keys({{'a', 0x1E}, {'b', 0x30}}, keyboard, [&typed] { ++typed; });
  EXPECT_EQ(keys.checkKey(true), KeyState::Waiting);
  EXPECT_EQ(keys.takeKey(), (KeyPress{'a', 0x1E}));
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(keys.takeKey(), (KeyPress{'b', 0x30}));
  EXPECT_EQ(typed, 1);  // the last typed key taken
  EXPECT_EQ(keys.checkKey(true), KeyState::Waiting);
  EXPECT_EQ(keys.takeKey(), (KeyPress{'x', 0x2D}));
  EXPECT_EQ(keys.checkKey(true), KeyState::EndOfInput);
  EXPECT_EQ(typed, 1);

  // Discarding the keys discards the typed ones too, and tells once that they are gone.
  keyboard.keys = {{'y', 0x15}};
  TypedKeys discarded({{'a', 0x1E}}, keyboard, [&typed] { ++typed; });
  discarded.discardKeys();
  EXPECT_EQ(typed, 2);
  EXPECT_EQ(keyboard.discards, 1);
  EXPECT_EQ(discarded.checkKey(true), KeyState::EndOfInput);
  discarded.discardKeys();
  EXPECT_EQ(typed, 2);
}

}  // namespace
}  // namespace keldrav
