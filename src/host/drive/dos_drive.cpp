// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: on a host directory.
#include "host/drive/dos_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "host/process/end_request.h"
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

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether drive C:'s directory is there. A current directory that was removed still answers
// to "." as a directory; the name of the current directory is then gone.
bool rootStands(const std::string& root) {
  if (!isDirectory(root))
    return false;
  if (root.starts_with('/'))
    return true;
  const std::unique_ptr<char, void (*)(void*)> current(::getcwd(nullptr, 0), std::free);
  return current || errno != ENOENT;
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
  if (!rootStands(directory)) {
    located.error = ErrorNumber::PathNotFound;  // drive C:'s own directory was removed
    return located;
  }
  for (std::size_t index = 0; index + 1 < components.size(); ++index) {
    directory += "/" + entryFor(directory, hostNameOf(components[index]));
    if (!isDirectory(directory)) {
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
  return add({.fd = -1, .writing = writing, .save = {}});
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
  return add({.fd = fd, .writing = false, .save = {}});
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

  SaveFile save;
  if (const int error = startSave(target, exists ? &status : nullptr, save))
    return {{}, errorOfOpeningForWriting(error)};  // EEXIST: no free name, too many files
  const int fd = save.fd;
  return add({.fd = fd,
              .writing = true,
              .save = std::move(save),
              .directory = located.directory,
              .name = located.name});
}

bool DosDrive::isDevice(FileHandle handle) {
  return files_.at(static_cast<std::uint32_t>(handle)).fd < 0;
}

Transfer DosDrive::read(FileHandle handle, std::span<std::uint8_t> bytes) {
  const OpenFile& file = files_.at(static_cast<std::uint32_t>(handle));
  if (file.fd < 0)
    return {0, ErrorNumber::None};  // NUL ends at once
  // Each read of a file is a machine access that a termination signal ends the run at, so
  // that the load of a file of gigabytes never holds the run's end.
  endRunOnTerminationSignal();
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
  if (const int error = finishSave(file.save))
    return errorOfWriting(error);
  if (saved_)
    saved_(file.directory, file.name);
  return ErrorNumber::None;
}

void DosDrive::discard(FileHandle handle) {
  auto found = files_.find(static_cast<std::uint32_t>(handle));
  abandon(found->second);
  files_.erase(found);
}

void DosDrive::abandon(OpenFile& file) {
  if (file.writing && file.fd >= 0) {
    abandonSave(file.save);
  } else if (file.fd >= 0) {
    ::close(file.fd);
  }
}

std::string hostEntryFor(const std::string& directory, std::string_view dosName) {
  return entryFor(directory, hostNameOf(dosName));
}

bool namesDosDevice(std::string_view dosName) {
  return isDeviceName(dosName);
}

}  // namespace keldrav
