// SPDX-License-Identifier: GPL-2.0-or-later
// The key script's timing at the program's key checks: waits, snapshots, the end of input, and
// more keys at once than the keyboard's queue holds.
#include "host/script/script_keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/script/key_script_source.h"

namespace keldrav {
namespace {

std::unique_ptr<KeyScriptText> checked(std::string script) {
  auto text = KeyScriptText::check(std::move(script));
  if (!text) {
    ADD_FAILURE() << text.error().line;
    return std::move(*KeyScriptText::check(""));
  }
  return std::move(*text);
}

// The characters the program takes until the keyboard reports the end of input; '|' marks
// each check that found the buffer empty, and "[name]" each snapshot as it is taken.
std::string playedThrough(ScriptKeyboard& keyboard, std::vector<std::string>& snaps) {
  std::string seen;
  std::size_t snapsSeen = 0;
  for (;;) {
    const KeyState state = keyboard.checkKey(false);
    for (; snapsSeen < snaps.size(); ++snapsSeen)
      seen += "[" + snaps[snapsSeen] + "]";
    if (state == KeyState::EndOfInput)
      return seen;
    if (state == KeyState::Empty) {
      seen += '|';
    } else {
      seen += static_cast<char>(keyboard.takeKey().character);
    }
  }
}

TEST(ScriptKeyboardTest, KeysArriveTogetherUpToAWaitThenTheEndOfInput) {
  std::vector<std::string> snaps;
  const auto script = checked("\"ab\" snap one wait 2 \"c\" snap two");
  ScriptKeyboard keyboard(*script, [&snaps](const std::string& name) { snaps.push_back(name); });
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(snaps, std::vector<std::string>{"one"});
  EXPECT_EQ(keyboard.takeKey().character, 'a');
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(keyboard.takeKey().character, 'b');
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  EXPECT_EQ(snaps.size(), 1u);
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(snaps, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(keyboard.takeKey().character, 'c');
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

// A snapshot is taken once the keys before it have arrived, before the program takes them;
// a wait of no checks holds nothing back.
TEST(ScriptKeyboardTest, SnapshotsComeAsTheKeysBeforeThemArrive) {
  struct Case {
    const char* script;
    const char* played;
  };
  const Case cases[] = {
      {"\"ab\" wait 1 snap a", "ab|[a]"},
      {"\"ab\" snap a wait 1 \"c\"", "[a]ab|c"},
      {"\"abc\" wait 0 \"d\" snap a", "[a]abcd"},
      {"\"e\" wait 2 \"ab\" snap a snap b \"e\" wait 1 \"e\" snap c", "e||[a][b]abe|[c]e"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> snaps;
    const auto script = checked(c.script);
    ScriptKeyboard keyboard(*script, [&snaps](const std::string& name) { snaps.push_back(name); });
    EXPECT_EQ(playedThrough(keyboard, snaps), c.played) << c.script;
  }
}

TEST(ScriptKeyboardTest, DiscardEmptiesTheBuffer) {
  const auto script = checked("\"xyz\" wait 1 \"w\"");
  ScriptKeyboard keyboard(*script, [](const std::string&) {});
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  keyboard.discardKeys();
  EXPECT_EQ(keyboard.checkKey(false), KeyState::Empty);
  ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
  EXPECT_EQ(keyboard.takeKey().character, 'w');
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

// More keys arrive at once than the queue holds: each is taken in its order, and a snapshot
// after them is taken when they arrive, before the program has taken any.
TEST(ScriptKeyboardTest, MoreKeysAtOnceThanTheQueueHoldsComeInOrder) {
  const std::size_t many = ScriptKeyboard::kQueuedPresses * 2 + 5;
  std::string letters;
  for (std::size_t at = 0; at < many; ++at)
    letters += static_cast<char>('a' + at % 26);
  struct Case {
    std::string script;
    std::string played;
  };
  const Case cases[] = {
      {"\"" + letters + "\" wait 1 \"z\"", letters + "|z"},
      {"\"" + letters + "\" snap late wait 1 \"z\" snap end", "[late]" + letters + "|[end]z"},
      {"NumLock \"" + letters + "\" Kp6 snap late \"" + letters + "\" wait 2 NumLock Kp6",
       "[late]" + letters + '\0' + letters + "||6"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> snaps;
    const auto script = checked(c.script);
    ScriptKeyboard keyboard(*script, [&snaps](const std::string& name) { snaps.push_back(name); });
    const std::string played = playedThrough(keyboard, snaps);
    EXPECT_EQ(played.size(), c.played.size());
    EXPECT_TRUE(played == c.played) << c.script.substr(0, 60);
  }
}

TEST(ScriptKeyboardTest, DiscardDropsKeysBeyondTheQueueToo) {
  const std::string many(ScriptKeyboard::kQueuedPresses * 3, 'x');
  for (const std::string snap : {"", "snap a "}) {
    std::vector<std::string> snaps;
    const auto script = checked("\"" + many + "\" " + snap + "wait 1 \"y\"");
    ScriptKeyboard keyboard(*script, [&snaps](const std::string& name) { snaps.push_back(name); });
    ASSERT_EQ(keyboard.checkKey(false), KeyState::Waiting);
    EXPECT_EQ(snaps.size(), snap.empty() ? 0u : 1u);
    snaps.clear();
    EXPECT_EQ(keyboard.takeKey().character, 'x');
    keyboard.discardKeys();
    EXPECT_EQ(playedThrough(keyboard, snaps), "|y") << snap;
  }
}

TEST(ScriptKeyboardTest, AScriptOfNoKeysEndsAtOnce) {
  const auto script = checked("# nothing but a comment\n");
  ScriptKeyboard keyboard(*script, [](const std::string&) {});
  EXPECT_EQ(keyboard.checkKey(false), KeyState::EndOfInput);
}

}  // namespace
}  // namespace keldrav
