// SPDX-License-Identifier: GPL-2.0-or-later
// The safe save's files: unnamed until complete where the file system allows, locked while
// they live so that the next save can tell the remains of a killed one from a save under way.
#include "host/drive/safe_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "host/process/termination_signals.h"

namespace keldrav {

std::string onItsWayNameFor(std::string_view targetName) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = "." + std::string(targetName) + std::string(kOnItsWayMark);
  for (int letter = 0; letter < 6; ++letter)
    name.push_back(kLetters[pick(random)]);
  return name;
}

namespace {

std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {".", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Removes what killed saves of this target left behind: temporary files that no save holds.
// Every save holds a lock on its temporary file from its creation until it has taken the
// target's place; the lock goes with the process, however it ends.
void removeLeftTemporaryFiles(const std::string& directory, const std::string& targetName) {
  const std::string prefix = "." + targetName + std::string(kOnItsWayMark);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  if (!listing)
    return;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6)
      continue;
    const std::string path = directory + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat opened {};
    struct stat named {};
    // Still the same file under the name, and no save holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// Makes the new directory entry durable; a failure here loses nothing that was saved.
void syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

// A replaced file's mode and, where the system lets it, its owner and group; true for a new
// file.
bool keepWhatTheFileWas(int fd, const struct stat* replaced) {
  if (replaced == nullptr)
    return true;
  if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);  // the group, at least
  return ::fchmod(fd, replaced->st_mode & 07777) == 0;
}

// Gives the unnamed file of a finished save a temporary name beside its target; 0 or errno.
int linkTemporaryName(SaveFile& save) {
  const auto [directory, targetName] = splitPath(save.targetPath);
  const std::string self = "/proc/self/fd/" + std::to_string(save.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "/" + onItsWayNameFor(targetName);
    int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT)  // no /proc: the descriptor itself, where allowed
      linked = ::linkat(save.fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      holdTemporaryFile(temporary);
      save.temporaryPath = std::move(temporary);
      return 0;
    }
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

}  // namespace

int startSave(const std::string& target, const struct stat* replaced, SaveFile& save) {
  const auto [directory, targetName] = splitPath(target);
  // New files get 0666 less the umask; a replaced file keeps its mode.
  const mode_t mode = replaced != nullptr ? 0600 : 0666;

  removeLeftTemporaryFiles(directory, targetName);
  // The new bytes go into a file with no name, linked in only once complete: a save killed on
  // the way leaves nothing, but for the instant between linking and renaming, and the next
  // save removes that. File systems without unnamed files get a named one.
  const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
  if (unnamed >= 0) {
    if (::flock(unnamed, LOCK_EX) != 0 || !keepWhatTheFileWas(unnamed, replaced)) {
      const int error = errno;
      ::close(unnamed);
      return error;
    }
    save = {.fd = unnamed, .temporaryPath = {}, .targetPath = target};
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    return errno;

  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "/" + onItsWayNameFor(targetName);
    // A signal can end the process at any moment: the file and the handlers' note of it are
    // made together.
    const TerminationSignalsHeld held;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return errno;
    holdTemporaryFile(temporary);
    if (::flock(fd, LOCK_EX) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      releaseTemporaryFile(temporary);
      return error;
    }
    // Another save's clean-up may have taken the file away between its creation and the lock,
    // seeing it unlocked: then the name is no longer this file's, and a new one is made.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(temporary.c_str(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
      ::close(fd);
      releaseTemporaryFile(temporary);
      continue;
    }
    if (!keepWhatTheFileWas(fd, replaced)) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      releaseTemporaryFile(temporary);
      return error;
    }
    save = {.fd = fd, .temporaryPath = std::move(temporary), .targetPath = target};
    return 0;
  }
  return EEXIST;  // no free temporary name
}

int finishSave(SaveFile& save) {
  // The new bytes reach the disk before they take the old file's place.
  int error = 0;
  if (::fsync(save.fd) != 0)
    error = errno;
  {
    const TerminationSignalsHeld held;
    // An unnamed file gets its temporary name only now, for the instant before the rename.
    if (error == 0 && save.temporaryPath.empty())
      error = linkTemporaryName(save);
    // The file is closed, and its lock let go, only once it has its place.
    if (error == 0 && ::rename(save.temporaryPath.c_str(), save.targetPath.c_str()) != 0) {
      error = errno;
    }
    ::close(save.fd);  // the fsync has told how the bytes fared
    save.fd = -1;
    if (error != 0 && !save.temporaryPath.empty())
      ::unlink(save.temporaryPath.c_str());
    releaseTemporaryFile(save.temporaryPath);
  }
  if (error == 0)
    syncDirectory(splitPath(save.targetPath).first);
  return error;
}

void abandonSave(SaveFile& save) {
  if (save.fd < 0)
    return;
  ::close(save.fd);
  save.fd = -1;
  if (!save.temporaryPath.empty()) {
    const TerminationSignalsHeld held;
    ::unlink(save.temporaryPath.c_str());
    releaseTemporaryFile(save.temporaryPath);
  }
}

}  // namespace keldrav
