// Drive C: on a host directory.
#include "host/drive/dos_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "host/process/termination_signals.h"
#include "pc/code_page_437.h"

namespace keldrav {

namespace {

// The DOS device names; as a last component, with or without extension, they name the device.
constexpr std::array<std::string_view, 12> kDeviceNames{
    "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (upperCase(a[index]) != upperCase(b[index]))
      return false;
  }
  return true;
}

// A DOS component in the host's terms: bytes 128-255 as their UTF-8 characters.
std::string hostNameOf(std::string_view dosName) {
  std::string name;
  for (char c : dosName) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      name.push_back(c);
    } else {
      name += utf8OfCode(code);
    }
  }
  return name;
}

// The entry of a host directory that a DOS component names: the one spelt exactly so, else
// the first (in byte order) that equals it ignoring case, else the name itself (new files
// are made under their upper-case DOS name).
std::string entryFor(const std::string& directory, const std::string& name) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  if (!listing)
    return name;
  std::string best;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view candidate = entry->d_name;
    if (candidate == name)
      return name;
    if (equalIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  return best.empty() ? name : best;
}

std::string_view devicePart(std::string_view dosName) {
  return dosName.substr(0, dosName.find('.'));
}

bool isDeviceName(std::string_view dosName) {
  const std::string_view base = devicePart(dosName);
  for (std::string_view device : kDeviceNames) {
    if (equalIgnoringCase(base, device))
      return true;
  }
  return false;
}

ErrorNumber errorOfOpeningForReading(int error) {
  switch (error) {
    case ENOTDIR:
      return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorNumber::PathFileAccessError;
    case EIO:
      return ErrorNumber::DeviceIoError;
    default:
      return ErrorNumber::FileNotFound;  // and any other refusal, no free handle among them
  }
}

ErrorNumber errorOfOpeningForWriting(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:  // a link that leads round in a circle
      return ErrorNumber::PathFileAccessError;
    case EROFS:
    case ETXTBSY:
      return ErrorNumber::PermissionDenied;  // the disk is write-protected or the file is in use
    case EIO:
      return ErrorNumber::DeviceIoError;
    default:
      return ErrorNumber::TooManyFiles;  // no handle, a full directory, any other refusal
  }
}

ErrorNumber errorOfWriting(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file size limit of the process, a full disk as far as the save goes
      return ErrorNumber::DiskFull;
    case EIO:
      return ErrorNumber::DeviceIoError;
    case EROFS:
      return ErrorNumber::PermissionDenied;
    default:
      return ErrorNumber::PathFileAccessError;
  }
}

// A name beside the target that no one else uses: ".SIGNAL.TXT.keldrav-" and six letters.
std::string temporaryNameFor(const std::string& targetName, std::mt19937& random) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = "." + targetName + ".keldrav-";
  for (int letter = 0; letter < 6; ++letter)
    name.push_back(kLetters[pick(random)]);
  return name;
}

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
  const std::string prefix = "." + targetName + ".keldrav-";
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

}  // namespace

DosDrive::DosDrive(std::string directory, WriteFunction write)
    : root_(std::move(directory)), write_(std::move(write)) {
  if (!write_)
    write_ = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
}

DosDrive::~DosDrive() {
  for (auto& [handle, file] : files_)
    abandon(file);
}

std::optional<std::string> DosDrive::currentDirectory(char drive) {
  if (drive != 'C')
    return std::nullopt;
  return std::string();
}

DosDrive::Located DosDrive::locate(std::string_view path) const {
  Located located;
  if (path.size() < 3 || upperCase(path[0]) != 'C' || path[1] != ':' || path[2] != '\\') {
    located.error = ErrorNumber::DeviceUnavailable;  // drive C: is the only one
    return located;
  }
  std::vector<std::string_view> components;
  for (std::size_t start = 3; start < path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos)
      end = path.size();
    if (end > start)
      components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (components.empty()) {
    located.error = ErrorNumber::PathFileAccessError;  // the root is a directory
    return located;
  }
  std::string directory = root_;
  for (std::size_t index = 0; index + 1 < components.size(); ++index) {
    directory += "/" + entryFor(directory, hostNameOf(components[index]));
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      located.error = ErrorNumber::PathNotFound;
      return located;
    }
  }
  located.dosName = components.back();
  located.name = entryFor(directory, hostNameOf(located.dosName));
  located.directory = std::move(directory);
  return located;
}

OpenedFile DosDrive::openDevice(const std::string& dosName, bool writing) {
  if (!equalIgnoringCase(devicePart(dosName), "NUL"))
    return {{}, ErrorNumber::DeviceUnavailable};
  return add({-1, writing, {}, {}});
}

OpenedFile DosDrive::add(OpenFile file) {
  const std::uint32_t handle = nextHandle_++;
  files_.emplace(handle, std::move(file));
  return {FileHandle{handle}, ErrorNumber::None};
}

OpenedFile DosDrive::openForReading(std::string_view path) {
  const Located located = locate(path);
  if (located.error != ErrorNumber::None)
    return {{}, located.error};
  if (isDeviceName(located.dosName))
    return openDevice(located.dosName, false);
  const std::string hostPath = located.directory + "/" + located.name;
  // Non-blocking, so that a named pipe in the directory cannot hang the open.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return {{}, errorOfOpeningForReading(errno)};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {{}, ErrorNumber::PathFileAccessError};  // a directory or no file at all
  }
  return add({fd, false, {}, {}});
}

OpenedFile DosDrive::openForWriting(std::string_view path) {
  const Located located = locate(path);
  if (located.error != ErrorNumber::None)
    return {{}, located.error};
  if (isDeviceName(located.dosName))
    return openDevice(located.dosName, true);
  std::string target = located.directory + "/" + located.name;

  // The refusals of an existing file come now, before anything is written.
  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT)
    return {{}, errorOfOpeningForWriting(errno)};
  if (exists) {
    if (!S_ISREG(status.st_mode))
      return {{}, ErrorNumber::PathFileAccessError};  // a directory
    // A file nobody may write is a read-only file, whoever runs the program: even root does
    // not save over it.
    if ((status.st_mode & 0222) == 0)
      return {{}, ErrorNumber::PathFileAccessError};
    const int check = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (check < 0)
      return {{}, errorOfOpeningForWriting(errno)};
    ::close(check);
    // A link is saved through: the file it points at is the one replaced.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(target.c_str(), nullptr), std::free);
    if (real)
      target = real.get();
  }

  const auto [directory, targetName] = splitPath(target);
  // New files get 0666 less the umask; a replaced file keeps its mode and, where the system
  // lets it, its owner and group.
  const mode_t mode = exists ? 0600 : 0666;
  auto keepWhatTheFileWas = [&](int fd) {
    if (!exists)
      return true;
    if (::fchown(fd, status.st_uid, status.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), status.st_gid);  // the group, at least
    return ::fchmod(fd, status.st_mode & 07777) == 0;
  };

  removeLeftTemporaryFiles(directory, targetName);
  // The new bytes go into a file with no name, linked in only once complete: a save killed on
  // the way leaves nothing, but for the instant between linking and renaming, and the next
  // save removes that. File systems without unnamed files get a named one.
  const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
  if (unnamed >= 0) {
    if (::flock(unnamed, LOCK_EX) != 0 || !keepWhatTheFileWas(unnamed)) {
      const int error = errno;
      ::close(unnamed);
      return {{}, errorOfOpeningForWriting(error)};
    }
    return add({.fd = unnamed, .writing = true, .temporaryPath = {}, .targetPath = target});
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    return {{}, errorOfOpeningForWriting(errno)};

  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "/" + temporaryNameFor(targetName, random);
    // A signal can end the process at any moment: the file and the handlers' note of it are
    // made together.
    const TerminationSignalsHeld held;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return {{}, errorOfOpeningForWriting(errno)};
    holdTemporaryFile(temporary);
    if (::flock(fd, LOCK_EX) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      releaseTemporaryFile(temporary);
      return {{}, errorOfOpeningForWriting(error)};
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
    if (!keepWhatTheFileWas(fd)) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      releaseTemporaryFile(temporary);
      return {{}, errorOfOpeningForWriting(error)};
    }
    return add({.fd = fd,
                .writing = true,
                .temporaryPath = std::move(temporary),
                .targetPath = std::move(target)});
  }
  return {{}, ErrorNumber::TooManyFiles};  // no free temporary name
}

bool DosDrive::isDevice(FileHandle handle) {
  return files_.at(static_cast<std::uint32_t>(handle)).fd < 0;
}

Transfer DosDrive::read(FileHandle handle, std::span<std::uint8_t> bytes) {
  const OpenFile& file = files_.at(static_cast<std::uint32_t>(handle));
  if (file.fd < 0)
    return {0, ErrorNumber::None};  // NUL ends at once
  for (;;) {
    const ssize_t got = ::read(file.fd, bytes.data(), bytes.size());
    if (got >= 0)
      return {static_cast<std::size_t>(got), ErrorNumber::None};
    if (errno == EINTR)
      continue;
    return {0, errno == EIO ? ErrorNumber::DeviceIoError : ErrorNumber::PathFileAccessError};
  }
}

Transfer DosDrive::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
  const OpenFile& file = files_.at(static_cast<std::uint32_t>(handle));
  if (file.fd < 0)
    return {bytes.size(), ErrorNumber::None};  // NUL swallows everything
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write_(file.fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote < 0)
      return {done, errorOfWriting(errno)};
    if (wrote == 0)
      break;  // a short write: the caller counts it as a full disk
    done += static_cast<std::size_t>(wrote);
  }
  return {done, ErrorNumber::None};
}

ErrorNumber DosDrive::close(FileHandle handle) {
  auto found = files_.find(static_cast<std::uint32_t>(handle));
  OpenFile file = std::move(found->second);
  files_.erase(found);
  if (file.fd < 0)
    return ErrorNumber::None;
  if (!file.writing) {
    ::close(file.fd);
    return ErrorNumber::None;
  }
  // The new bytes reach the disk before they take the old file's place.
  int error = 0;
  if (::fsync(file.fd) != 0)
    error = errno;
  {
    const TerminationSignalsHeld held;
    // An unnamed file gets its temporary name only now, for the instant before the rename.
    if (error == 0 && file.temporaryPath.empty())
      error = linkTemporaryName(file);
    // The file is closed, and its lock let go, only once it has its place.
    if (error == 0 && ::rename(file.temporaryPath.c_str(), file.targetPath.c_str()) != 0) {
      error = errno;
    }
    ::close(file.fd);  // the fsync has told how the bytes fared
    if (error != 0 && !file.temporaryPath.empty())
      ::unlink(file.temporaryPath.c_str());
    releaseTemporaryFile(file.temporaryPath);
  }
  if (error != 0)
    return errorOfWriting(error);
  syncDirectory(splitPath(file.targetPath).first);
  return ErrorNumber::None;
}

int DosDrive::linkTemporaryName(OpenFile& file) {
  const auto [directory, targetName] = splitPath(file.targetPath);
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = directory + "/" + temporaryNameFor(targetName, random);
    int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT)  // no /proc: the descriptor itself, where allowed
      linked = ::linkat(file.fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      holdTemporaryFile(temporary);
      file.temporaryPath = std::move(temporary);
      return 0;
    }
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

void DosDrive::discard(FileHandle handle) {
  auto found = files_.find(static_cast<std::uint32_t>(handle));
  abandon(found->second);
  files_.erase(found);
}

void DosDrive::abandon(OpenFile& file) {
  if (file.fd < 0)
    return;
  ::close(file.fd);
  if (file.writing && !file.temporaryPath.empty()) {
    const TerminationSignalsHeld held;
    ::unlink(file.temporaryPath.c_str());
    releaseTemporaryFile(file.temporaryPath);
  }
}

}  // namespace keldrav
