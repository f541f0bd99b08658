// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files written without following links: what each of the two ways does with what
// already has the name, and with a write that fails.
#include "host/picture_files/picture_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace keldrav {
namespace {

namespace fs = std::filesystem;

// Runs replaceFile and createNewFile in a temporary folder that each test gets afresh, and looks
// at what the folder holds afterwards. Both return 0 or an errno value and take a writer that
// fills the open file. A table sets up what already has the name, and another test makes the
// writer fail. The reading helper gives an empty string for a file it cannot open, so a missing
// file shows up as wrong contents.
std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class PictureFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so it needs a string of its own that
    // can be changed.
    std::string pattern = (fs::temp_directory_path() / "keldrav-picture-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    // The target of one of the links: a write that followed the link would change this text.
    std::ofstream(dir_ / "elsewhere.txt") << "not a picture";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      found.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, and the tests compare whole lists.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
};

const FileWriter kWritesNew = [](std::FILE* file) { return std::fputs("new", file) >= 0; };

struct Found {
  const char* name;
  void (*make)(const fs::path& dir, const fs::path& at);
  int replaceError;  // what replaceFile gives
  int createError;   // what createNewFile gives
};

const Found kFound[] = {
    {"nothing", [](const fs::path&, const fs::path&) {}, 0, 0},
    {"a file", [](const fs::path&, const fs::path& at) { std::ofstream(at) << "old"; }, 0, EEXIST},
    {"a link to another file",
     [](const fs::path& dir, const fs::path& at) { fs::create_symlink(dir / "elsewhere.txt", at); },
     0, EEXIST},
    {"a dangling link",
     [](const fs::path& dir, const fs::path& at) { fs::create_symlink(dir / "missing.txt", at); },
     0, EEXIST},
};

TEST_F(PictureFileTest, WhatHasTheNameIsReplacedOrLeftButNeverWrittenThrough) {
  for (const Found& found : kFound) {
    SCOPED_TRACE(found.name);
    for (const bool replacing : {true, false}) {
      const fs::path at = dir_ / (replacing ? "replaced.png" : "created.png");
      // Made anew for each of the two ways, under a name of its own, so neither meets what the
      // other left.
      found.make(dir_, at);
      const int error = replacing ? replaceFile(at, kWritesNew) : createNewFile(at, kWritesNew);
      EXPECT_EQ(error, replacing ? found.replaceError : found.createError) << std::strerror(error);
      EXPECT_EQ(contents(dir_ / "elsewhere.txt"), "not a picture");
      EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
      if (error == 0) {
        EXPECT_FALSE(fs::is_symlink(at));
        EXPECT_EQ(contents(at), "new");
      }
    }
    // No working file with this mark in its name may remain, whether the call succeeded or was
    // refused.
    for (const auto& name : names())
      EXPECT_EQ(name.find(".keldrav-"), std::string::npos) << name;
    // Clears the names for the next row, where create_symlink would throw if one were taken.
    // Removing a link leaves its target, and a missing name is no error.
    for (const char* name : {"replaced.png", "created.png", "missing.txt"})
      fs::remove(dir_ / name);
  }
}

TEST_F(PictureFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
  std::ofstream(dir_ / "pic.txt") << "old";
  const FileWriter fails = [](std::FILE*) {
    // The writer's errno is what both calls must hand back.
    errno = ENOSPC;
    return false;
  };
  EXPECT_EQ(replaceFile(dir_ / "pic.txt", fails), ENOSPC);
  EXPECT_EQ(createNewFile(dir_ / "new.png", fails), ENOSPC);
  EXPECT_EQ(contents(dir_ / "pic.txt"), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere.txt", "pic.txt"}));
  EXPECT_EQ(replaceFile(dir_ / "no-folder" / "pic.txt", kWritesNew), ENOENT);
}

}  // namespace
}  // namespace keldrav
