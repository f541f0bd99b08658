// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts from files and pipes: checked whole when opened, and played as they were checked
// whatever happens to the file afterwards.
#include "host/script/key_script_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/drive/temporary_drive.h"
#include "host/script/script_keyboard.h"

namespace keldrav {
namespace {

// The characters of every key the script gives, to its end.
std::string typed(const KeyScriptSource& script) {
  // Snapshots are of no interest here, so their callback does nothing.
  ScriptKeyboard keyboard(script, [](const std::string&) {});
  std::string out;
  // A wait makes checkKey answer Empty; the loop just asks again until the wait has run out. A key
  // is taken only after Waiting, and a RunStop thrown on the way goes through to the caller.
  for (KeyState state; (state = keyboard.checkKey(false)) != KeyState::EndOfInput;) {
    if (state == KeyState::Waiting)
      out += static_cast<char>(keyboard.takeKey().character);
  }
  return out;
}

TEST(KeyScriptFileTest, AScriptFromAPipeIsKeptAndPlayed) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string script = "\"piped\" wait 1 \"keys\"";
  // The few bytes fit into the pipe's buffer, so the write does not block though nobody reads yet.
  // The write end is closed afterwards, because the reader sees the end of the script only when no
  // writer is left.
  ASSERT_EQ(::write(ends[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ::close(ends[1]);
  // This path names the pipe's read end like a file. The descriptor is closed right after, before
  // any key is played.
  auto opened = KeyScriptFile::open("/proc/self/fd/" + std::to_string(ends[0]));
  ::close(ends[0]);
  ASSERT_TRUE(opened) << opened.error().line;
  EXPECT_EQ(typed(**opened), "pipedkeys");
  EXPECT_EQ(typed(**opened), "pipedkeys") << "the copy is read again from its start";
}

TEST(KeyScriptFileTest, AScriptChangedAfterItIsOpenedPlaysAsItWasChecked) {
  TemporaryDrive files;
  const std::string path = files.path("keys.txt");
  const std::string script = "\"abc\" wait 1 \"def\" wait 1 \"ghi\"";
  struct Case {
    const char* what;
    std::string now;
  };
  const Case cases[] = {
      {"cut to nothing", ""},         {"cut short", "\"abc\" wait 1 \"def\""},
      {"grown", script + " \"jkl\""}, {"one byte other", "\"abc\" wait 1 \"dEf\" wait 1 \"ghi\""},
      {"a bad script", "Bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.put("keys.txt", script);
    auto opened = KeyScriptFile::open(path);
    ASSERT_TRUE(opened) << opened.error().line;
    files.put("keys.txt", c.now);  // the same file, written over
    EXPECT_EQ(typed(**opened), "abcdefghi");
  }
}

// A script of several mapped pieces, whose keys beyond the queue are read again after the
// reading has gone on past them to a snapshot: every key comes, in order.
TEST(KeyScriptFileTest, ALongScriptIsPlayedWhole) {
  TemporaryDrive files;
  std::string text;
  for (int line = 0; text.size() < (std::size_t{3} << 20); ++line)
    text += static_cast<char>('a' + line % 26) + std::string(99, 'x');
  files.put("long.keys", "\"" + text + "\" snap end wait 1 \"" + text + "\"");
  std::vector<std::string> snaps;
  auto opened = KeyScriptFile::open(files.path("long.keys"));
  ASSERT_TRUE(opened) << opened.error().line;
  ScriptKeyboard keyboard(**opened, [&snaps](const std::string& name) { snaps.push_back(name); });
  std::string out;
  for (KeyState state; (state = keyboard.checkKey(false)) != KeyState::EndOfInput;) {
    if (state == KeyState::Waiting)
      out += static_cast<char>(keyboard.takeKey().character);
  }
  EXPECT_TRUE(out == text + text) << out.size();
  EXPECT_EQ(snaps, std::vector<std::string>{"end"});
}

TEST(KeyScriptFileTest, ProblemsNameTheFile) {
  TemporaryDrive files;
  files.put("bad.keys", "Esc\r\nBogus");
  auto opened = KeyScriptFile::open(files.path("bad.keys"));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().status, 2);
  EXPECT_EQ(opened.error().line,
            files.path("bad.keys") + ": key script line 2: unknown token 'Bogus'");
}

}  // namespace
}  // namespace keldrav
