// SPDX-License-Identifier: GPL-2.0-or-later
// The folders of a start from the desktop menu: the environment, the user-dirs.dirs file and
// the fall-backs, each against a home folder of the test's own.
#include "host/command_line/user_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace keldrav {
namespace {

class UserFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = (std::filesystem::temp_directory_path() /
             ("keldrav-user-folders-" + std::to_string(::getpid())))
                .string();
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_ + "/.config");
    variables_["HOME"] = home_;
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  void writeUserDirs(const std::string& text, const std::string& folder = "/.config") {
    std::filesystem::create_directories(home_ + folder);
    std::ofstream(home_ + folder + "/user-dirs.dirs") << text;
  }
  EnvironmentLookup environment() const {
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
  EXPECT_EQ(folders->drive, home_ + "/Mis documentos/keldrav");
  EXPECT_EQ(folders->screenshots, "/srv/pictures/with \"quotes\"");
  EXPECT_EQ(userDirectory("XDG_DESKTOP_DIR", environment()), home_ + "/Desktop");
  EXPECT_EQ(userDirectory("XDG_MUSIC_DIR", environment()), std::nullopt);
  EXPECT_EQ(userDirectory("XDG_VIDEOS_DIR", environment()), std::nullopt);
  EXPECT_EQ(userDirectory("XDG_DOCUMENTS", environment()), std::nullopt);
}

TEST_F(UserFoldersTest, TheEnvironmentComesFirstAndTheConfigurationFolderIsFollowed) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n",
                "/settings");
  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/not/this/one\"\n");
  variables_["XDG_CONFIG_HOME"] = home_ + "/settings";
  variables_["XDG_DOCUMENTS_DIR"] = "/data/docs";
  const auto folders = userFolders(environment());
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->drive, "/data/docs/keldrav");
  EXPECT_EQ(folders->screenshots, home_ + "/Pics");
}

TEST_F(UserFoldersTest, WithoutUserDirectoriesEverythingGoesToKeldravInTheHomeFolder) {
  const auto folders = userFolders(environment());
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->drive, home_ + "/keldrav");
  EXPECT_EQ(folders->screenshots, home_ + "/keldrav");
}

}  // namespace
}  // namespace keldrav
