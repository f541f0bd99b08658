// SPDX-License-Identifier: GPL-2.0-or-later
// The folders of a start from the desktop menu: the environment, the user-dirs.dirs file and
// the fall-backs, each against a home folder of the test's own.
#include "host/command_line/user_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace keldrav {
namespace {

// Looks up the document and picture folders with userFolders and userDirectory, using a home
// folder that is emptied and made again for each test. The map variables_ takes the place of the
// process environment: SetUp enters HOME, a test may add more, and environment() wraps the map as
// the lookup that the functions receive. A test writes its user-dirs.dirs files and sets its
// variables before it asks for the folders.
class UserFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = (std::filesystem::temp_directory_path() /
             ("keldrav-user-folders-" + std::to_string(::getpid())))
                .string();
    // A folder left by an earlier run with the same process id could still hold a user-dirs.dirs
    // file.
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_ + "/.config");
    variables_["HOME"] = home_;
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  // The folder is relative to the home folder, and a second call for the same folder replaces the
  // file.
  void writeUserDirs(const std::string& text, const std::string& folder = "/.config") {
    std::filesystem::create_directories(home_ + folder);
    std::ofstream(home_ + folder + "/user-dirs.dirs") << text;
  }
  EnvironmentLookup environment() const {
    // The lookup reads the map through this fixture at the time of the call, so it must not
    // outlive the test.
    return [this](const std::string& name) -> std::optional<std::string> {
      const auto found = variables_.find(name);
      if (found == variables_.end())
        return std::nullopt;
      return found->second;
    };
  }

  std::string home_;
  std::map<std::string, std::string> variables_;
};

TEST_F(UserFoldersTest, TheUserDirsFileNamesTheFoldersInItsOwnForms) {
  writeUserDirs(
      "# written by the user-directory tool\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
      "  XDG_DOCUMENTS_DIR=\"$HOME/Mis documentos\"\n"  // the last one counts
      "XDG_PICTURES_DIR=\"/srv/pictures/with \\\"quotes\\\"\"\n"
      "XDG_MUSIC_DIR=\"relative/is/no/form/of/the/file\"\n"
      "XDG_VIDEOS_DIR=\"$HOME\n");  // no closing quote
  const auto folders = userFolders(environment());
  ASSERT_TRUE(folders);
  // The drive is a keldrav folder inside the documents folder, while screenshots go straight into
  // the pictures folder.
  EXPECT_EQ(folders->drive, home_ + "/Mis documentos/keldrav");
  EXPECT_EQ(folders->screenshots, "/srv/pictures/with \"quotes\"");
  EXPECT_EQ(userDirectory("XDG_DESKTOP_DIR", environment()), home_ + "/Desktop");
  EXPECT_EQ(userDirectory("XDG_MUSIC_DIR", environment()), std::nullopt);
  EXPECT_EQ(userDirectory("XDG_VIDEOS_DIR", environment()), std::nullopt);
  // The name has to match in full, not just the start of XDG_DOCUMENTS_DIR.
  EXPECT_EQ(userDirectory("XDG_DOCUMENTS", environment()), std::nullopt);
}

TEST_F(UserFoldersTest, TheEnvironmentComesFirstAndTheConfigurationFolderIsFollowed) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n",
                "/settings");
  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/not/this/one\"\n");
  // This moves the search from .config to /settings, so the pictures entry written to .config must
  // be ignored.
  variables_["XDG_CONFIG_HOME"] = home_ + "/settings";
  variables_["XDG_DOCUMENTS_DIR"] = "/data/docs";
  const auto folders = userFolders(environment());
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->drive, "/data/docs/keldrav");
  EXPECT_EQ(folders->screenshots, home_ + "/Pics");
}

TEST_F(UserFoldersTest, WithoutUserDirectoriesEverythingGoesToKeldravInTheHomeFolder) {
  // SetUp made .config but no file in it, and only HOME is set.
  const auto folders = userFolders(environment());
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->drive, home_ + "/keldrav");
  EXPECT_EQ(folders->screenshots, home_ + "/keldrav");
}

// A user-dirs.dirs that is no small regular file is not read: nothing waits for a named pipe's
// writer or reads an endless device. It is said once, and the folders fall back to the home
// folder's keldrav.
TEST_F(UserFoldersTest, AUserDirsFileThatIsNoSmallRegularFileIsIgnoredWithOneWarning) {
  const std::string path = home_ + "/.config/user-dirs.dirs";
  const std::string lines = "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n";
  const struct {
    const char* name;
    std::function<void()> make;
    std::string why;
  } cases[] = {
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"a directory", [&] { std::filesystem::create_directory(path); }, "not a regular file"},
      {"a file of 64 KiB and one byte",
       [&] { writeUserDirs(lines + std::string(64 * 1024 + 1 - lines.size(), '#')); },
       "larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    c.make();
    std::ostringstream warnings;
    const auto folders = userFolders(environment(), warnings);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->drive, home_ + "/keldrav");
    EXPECT_EQ(folders->screenshots, home_ + "/keldrav");
    EXPECT_EQ(warnings.str(), "keldrav: ignoring " + path + ": " + c.why + "\n");
  }
  // A file of 64 KiB exactly is still read, without a word.
  std::filesystem::remove_all(path);
  writeUserDirs(lines + std::string(64 * 1024 - lines.size(), '#'));
  std::ostringstream warnings;
  EXPECT_EQ(userFolders(environment(), warnings)->drive, home_ + "/Docs/keldrav");
  EXPECT_EQ(warnings.str(), "");
}

// A relative path in HOME, XDG_CONFIG_HOME or a user directory's variable would be taken
// from the current directory: it counts as unset, in one line each, and what is next in turn
// names the folder (the account's home folder, the configuration folder in the home folder,
// user-dirs.dirs).
TEST_F(UserFoldersTest, RelativePathsInTheEnvironmentAreIgnoredWithAWarning) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n");
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* account = nullptr;
  ASSERT_EQ(getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &account), 0);
  ASSERT_NE(account, nullptr);
  const std::string accountHome = account->pw_dir;
  const struct {
    const char* variable;
    const char* value;
    std::string drive;
    std::string screenshots;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR", "Documents", home_ + "/Docs/keldrav", "/srv/pics"},
      {"XDG_PICTURES_DIR", "./pics", home_ + "/Docs/keldrav", "/srv/pics"},
      {"XDG_CONFIG_HOME", "settings", home_ + "/Docs/keldrav", "/srv/pics"},
      {"HOME", "home", accountHome + "/keldrav", accountHome + "/keldrav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    variables_ = {{"HOME", home_}};
    variables_[c.variable] = c.value;
    if (c.variable == std::string("HOME"))
      variables_["XDG_CONFIG_HOME"] = home_ + "/elsewhere";  // no user-dirs.dirs of the account
    std::ostringstream warnings;
    const auto folders = userFolders(environment(), warnings);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->drive, c.drive);
    EXPECT_EQ(folders->screenshots, c.screenshots);
    EXPECT_EQ(warnings.str(), std::string("keldrav: ignoring ") + c.variable + "=" + c.value +
                                  ": not an absolute path\n");
  }
}

}  // namespace
}  // namespace keldrav
