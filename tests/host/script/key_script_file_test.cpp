// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts from files and pipes: checked whole when opened, and refused when what is read
// as the keys are used is not what was checked.
#include "host/script/key_script_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/drive/temporary_drive.h"
#include "host/process/run_stop.h"
#include "host/script/script_keyboard.h"

namespace keldrav {
namespace {

// The characters of every key the script gives, to its end.
std::string typed(const KeyScriptSource& script) {
  ScriptKeyboard keyboard(script, [](const std::string&) {});
  std::string out;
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
  ASSERT_EQ(::write(ends[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ::close(ends[1]);
  auto opened = KeyScriptFile::open("/proc/self/fd/" + std::to_string(ends[0]));
  ::close(ends[0]);
  ASSERT_TRUE(opened) << opened.error().line;
  EXPECT_EQ(typed(**opened), "pipedkeys");
  EXPECT_EQ(typed(**opened), "pipedkeys") << "the copy is read again from its start";
}

TEST(KeyScriptFileTest, AScriptChangedAfterItsCheckIsABadScript) {
  TemporaryDrive files;
  const std::string path = files.path("keys.txt");
  const std::string script = "\"abc\" wait 1 \"def\" wait 1 \"ghi\"";
  struct Case {
    const char* what;
    std::string now;
  };
  const Case cases[] = {
      {"cut to nothing", ""},
      {"cut short", "\"abc\" wait 1 \"def\""},
      {"grown", script + " \"jkl\""},
      {"one byte other", "\"abc\" wait 1 \"dEf\" wait 1 \"ghi\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.put("keys.txt", script);
    auto opened = KeyScriptFile::open(path);
    ASSERT_TRUE(opened) << opened.error().line;
    files.put("keys.txt", c.now);  // the same file, written over
    try {
      const std::string keys = typed(**opened);
      ADD_FAILURE() << "played " << keys;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.error.status, 2);
      EXPECT_EQ(stop.error.line, path + ": the key script changed after it was checked");
    }
  }
  files.put("keys.txt", script);
  auto unchanged = KeyScriptFile::open(path);
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(typed(**unchanged), "abcdefghi");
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
