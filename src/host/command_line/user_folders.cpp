// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's user directories: the environment first, then the user-dirs.dirs file that
// the desktop's user-directory tool writes ("XDG_DOCUMENTS_DIR="$HOME/Documents""). Relative
// paths, and a file there that is no small regular file, are ignored with a warning.
#include "host/command_line/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

namespace keldrav {
namespace {

// The file the user-directory tool writes holds a few lines; anything larger is no such file.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

// The variable's value when it is an absolute path. A relative one is ignored, with a warning,
// as the desktop's rules for these directories say of every relative path.
std::optional<std::string> absolutePath(const EnvironmentLookup& environment,
                                        const std::string& variable, Warnings& warnings) {
  auto value = environment(variable);
  if (value && !value->starts_with('/')) {
    warnings << "keldrav: ignoring " << variable << "=" << printableLine(*value)
             << ": not an absolute path\n";
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> homeFolder(const EnvironmentLookup& environment, Warnings& warnings) {
  if (auto home = absolutePath(environment, "HOME", warnings))
    return home;
  // A session without HOME still has the account's own.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir == '/') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

// What user-dirs.dirs holds; empty when there is none. Only a regular file of at most 64 KiB
// is read, opened without waiting (a named pipe there has no writer to wait for); any other
// is ignored with one warning.
std::string userDirsText(const std::string& path, Warnings& warnings) {
  const auto ignored = [&](const std::string& why) {
    warnings << "keldrav: ignoring " << printableLine(path) << ": " << why << "\n";
    return std::string();
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? std::string() : ignored(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return ignored("not a regular file");
  }
  // One byte more than the limit tells a file that grew past it while read.
  std::vector<char> buffer(kUserDirsLimit + 1);
  std::size_t held = 0;
  int error = 0;
  while (held < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      error = errno;
    if (got <= 0)
      break;
    held += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (error != 0)
    return ignored(std::strerror(error));
  if (held > kUserDirsLimit)
    return ignored("larger than 64 KiB");
  return std::string(buffer.data(), held);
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

// The directory that the last assignment of variable in the file's text names, as in a shell.
std::optional<std::string> assignedIn(const std::string& text, const std::string& variable,
                                      const std::string& home) {
  std::optional<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (auto value = assignedValue(line, variable))
      found = expandHome(*value, home);
  }
  return found;
}

// The user's directories: the environment's, else those of user-dirs.dirs, which is read at
// the first need and once, so that it is warned of once.
class UserDirectories {
 public:
  UserDirectories(const EnvironmentLookup& environment, Warnings warnings)
      : environment_(environment), warnings_(warnings), home_(homeFolder(environment, warnings_)) {}

  const std::optional<std::string>& home() const { return home_; }

  std::optional<std::string> operator()(const std::string& variable) {
    if (auto value = absolutePath(environment_, variable, warnings_))
      return value;
    if (!home_)
      return std::nullopt;
    if (!file_) {
      const std::string config =
          absolutePath(environment_, "XDG_CONFIG_HOME", warnings_).value_or(*home_ + "/.config");
      file_ = userDirsText(config + "/user-dirs.dirs", warnings_);
    }
    return assignedIn(*file_, variable, *home_);
  }

 private:
  const EnvironmentLookup& environment_;
  Warnings warnings_;
  std::optional<std::string> home_;
  std::optional<std::string> file_;  // the file's text, once read
};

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
                                         const EnvironmentLookup& environment, Warnings warnings) {
  return UserDirectories(environment, warnings)(variable);
}

std::optional<UserFolders> userFolders(const EnvironmentLookup& environment, Warnings warnings) {
  UserDirectories directories(environment, warnings);
  if (!directories.home())
    return std::nullopt;
  UserFolders folders;
  if (auto documents = directories("XDG_DOCUMENTS_DIR")) {
    folders.drive = *documents + "/keldrav";
  } else {
    folders.drive = *directories.home() + "/keldrav";
  }
  folders.screenshots = directories("XDG_PICTURES_DIR").value_or(folders.drive);
  return folders;
}

std::optional<StartError> useDesktopFolders(Options& options, const EnvironmentLookup& environment,
                                            Warnings warnings) {
  if (!options.desktop || (options.driveDir && options.screenshotsDir))
    return std::nullopt;
  const auto folders = userFolders(environment, warnings);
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
