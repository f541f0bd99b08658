// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files made without following links.
#include "host/picture_files/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/drive/safe_save.h"
#include "host/process/termination_signals.h"

namespace keldrav {
namespace {

// Writes and closes the file; 0 or errno.
int writeAndClose(int fd, const FileWriter& write) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    // The descriptor still belongs to this function when fdopen fails; errno is saved first
    // because close may change it.
    const int error = errno;
    ::close(fd);
    return error;
  }
  // Cleared so that an older error is not reported for this write; a writer that fails without
  // setting errno gives EIO.
  errno = 0;
  bool written = write(file) && std::fflush(file) == 0;
  int error = written ? 0 : (errno != 0 ? errno : EIO);
  // Closing also releases fd, and can itself fail; an earlier error is kept as the cause.
  if (std::fclose(file) != 0 && error == 0)
    error = errno;
  return error;
}

constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

}  // namespace

int replaceFile(const std::string& path, const FileWriter& write) {
  // The slash stays with the directory: a/b.png splits into a/ and b.png, so the temporary file
  // lands in the same directory, where rename can replace the target in one step.
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A second termination signal waits until the new file has its name or is gone.
  const TerminationSignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = directory + onItsWayNameFor(name);
    const int fd = ::open(temporary.c_str(), kNewFileFlags, 0666);
    // Only a name already taken is worth another try; any other failure ends the loop.
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return errno;
    int error = writeAndClose(fd, write);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
      error = errno;
    if (error != 0)
      ::unlink(temporary.c_str());
    return error;
  }
  return EEXIST;
}

int createNewFile(const std::string& path, const FileWriter& write) {
  const TerminationSignalsHeld held;
  const int fd = ::open(path.c_str(), kNewFileFlags, 0666);
  if (fd < 0)
    return errno;
  const int error = writeAndClose(fd, write);
  if (error != 0)
    ::unlink(path.c_str());
  return error;
}

}  // namespace keldrav
