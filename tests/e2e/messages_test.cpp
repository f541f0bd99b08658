// SPDX-License-Identifier: GPL-2.0-or-later
// What keldrav says names the real cause: a signal file that cannot be reached is told as a
// file tool tells it, a name is quoted so that it can neither break the line nor command the
// terminal, and a drive C: removed under the run is a path not found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/keldrav_run.h"

namespace keldrav::e2e {
namespace {

namespace fs = std::filesystem;

TEST(CauseLineTest, ASignalFileThatCannotBeReachedIsToldByItsCause) {
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/SINE.TXT", "");
  fs::create_directory(folder + "/LOCKED");
  writeFile(folder + "/LOCKED/SINE.TXT", "");
  ::chmod((folder + "/LOCKED").c_str(), 0);
  fs::create_symlink("LOOP.TXT", folder + "/LOOP.TXT");  // a link to itself
  const struct {
    const char* name;
    std::string path;
    std::string line;  // after "keldrav: "
  } cases[] = {
      {"a folder without search permission", folder + "/LOCKED/SINE.TXT",
       folder + "/LOCKED/SINE.TXT: Permission denied"},
      {"a link that leads round in a circle", folder + "/LOOP.TXT",
       folder + "/LOOP.TXT: Too many levels of symbolic links"},
      {"a file taken for a folder", folder + "/SINE.TXT/", folder + "/SINE.TXT/: Not a directory"},
      {"no file at all", folder + "/MISSING.TXT", folder + "/MISSING.TXT: no such signal file"},
      {"a C1 control in the name", folder + "/\xC2\x9Bm.TXT",
       folder + "/\\xC2\\x9Bm.TXT: no such signal file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As the user nobody: the superuser passes a folder without search permission.
    const RunResult run =
        runKeldrav({.script = "\"s\" Enter", .arguments = {c.path}, .unprivileged = true});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "keldrav: " + c.line + "\n");
  }
  ::chmod((folder + "/LOCKED").c_str(), 0755);
}

// The current directory, which is drive C:, removed while the run waits for its keys: the
// save and the load that follow find no path.
TEST(CauseLineTest, ARemovedCurrentDirectoryIsPathNotFound) {
  const struct {
    const char* name;
    std::string keys;  // after the title's
    std::string report;
  } cases[] = {
      {"a save", "\x1b\x1bg\rSIGNAL.TXT\r", fatalReport("Path not found", "0457")},
      {"a load",
       "\x1b\x1b"
       "c\rSIGNAL.TXT\r",
       fatalReport("Path not found", "04E9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string drive = freshDirectory("drive");
    Started keldrav({.input = Input::Pipe, .stdinText = "\x1b", .currentDirectory = drive});
    ASSERT_TRUE(keldrav.waitUntil([&] { return keldrav.inputTaken(); }));
    ASSERT_TRUE(fs::remove(drive));
    keldrav.type(c.keys);
    keldrav.endInput();
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.status, 76) << run.err;
    EXPECT_EQ(run.out, c.report);
  }
}

}  // namespace
}  // namespace keldrav::e2e
