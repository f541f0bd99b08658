// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's user directories: the environment first, then the user-dirs.dirs file that
// the desktop's user-directory tool writes ("XDG_DOCUMENTS_DIR="$HOME/Documents"").
#include "host/command_line/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace keldrav {
namespace {

std::optional<std::string> homeFolder(const EnvironmentLookup& environment) {
  if (auto home = environment("HOME"))
    return home;
  // A session without HOME still has the account's own.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

// The quoted value of a user-dirs.dirs line, its backslash escapes undone; nothing when the
// line is no assignment of variable.
std::optional<std::string> assignedValue(std::string_view line, const std::string& variable) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos)
    return std::nullopt;
  line.remove_prefix(start);
  if (!line.starts_with(variable) || line.substr(variable.size()).substr(0, 2) != "=\"")
    return std::nullopt;
  line.remove_prefix(variable.size() + 2);
  std::string value;
  for (std::size_t index = 0; index < line.size(); ++index) {
    if (line[index] == '"')
      return value;
    if (line[index] == '\\' && index + 1 < line.size())
      ++index;
    value.push_back(line[index]);
  }
  return std::nullopt;  // no closing quote
}

// A value of the file: "$HOME/..." within the home folder, or an absolute path; the tool
// writes no other form.
std::optional<std::string> expandHome(const std::string& value, const std::string& home) {
  if (value == "$HOME")
    return home;
  if (value.starts_with("$HOME/"))
    return home + value.substr(5);
  if (value.starts_with("/"))
    return value;
  return std::nullopt;
}

std::optional<std::string> fromUserDirsFile(const std::string& variable,
                                            const EnvironmentLookup& environment) {
  const auto home = homeFolder(environment);
  if (!home)
    return std::nullopt;
  const std::string config = environment("XDG_CONFIG_HOME").value_or(*home + "/.config");
  std::ifstream file(config + "/user-dirs.dirs");
  std::optional<std::string> found;
  for (std::string line; std::getline(file, line);) {
    if (auto value = assignedValue(line, variable))
      found = expandHome(*value, *home);  // the last assignment counts, as in a shell
  }
  return found;
}

// The folder, made with its parents when it is missing.
std::optional<StartError> madeFolder(const char* what, const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error)
    return usageError(std::string("cannot make ") + what + " " + path + ": " + error.message());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> processEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0')
    return std::nullopt;
  return std::string(value);
}

std::optional<std::string> userDirectory(const std::string& variable,
                                         const EnvironmentLookup& environment) {
  if (auto value = environment(variable))
    return value;
  return fromUserDirsFile(variable, environment);
}

std::optional<UserFolders> userFolders(const EnvironmentLookup& environment) {
  const auto home = homeFolder(environment);
  if (!home)
    return std::nullopt;
  UserFolders folders;
  if (auto documents = userDirectory("XDG_DOCUMENTS_DIR", environment)) {
    folders.drive = *documents + "/keldrav";
  } else {
    folders.drive = *home + "/keldrav";
  }
  folders.screenshots = userDirectory("XDG_PICTURES_DIR", environment).value_or(folders.drive);
  return folders;
}

std::optional<StartError> useDesktopFolders(Options& options,
                                            const EnvironmentLookup& environment) {
  if (!options.desktop || (options.driveDir && options.screenshotsDir))
    return std::nullopt;
  const auto folders = userFolders(environment);
  if (!folders)
    return usageError("--desktop: no home folder for drive C: (HOME is not set); give --drive");
  if (!options.driveDir) {
    if (auto problem = madeFolder("drive C:'s folder", folders->drive))
      return problem;
    options.driveDir = folders->drive;
  }
  if (!options.screenshotsDir) {
    if (auto problem = madeFolder("the folder for PrtSc's pictures", folders->screenshots))
      return problem;
    options.screenshotsDir = folders->screenshots;
  }
  return std::nullopt;
}

}  // namespace keldrav
