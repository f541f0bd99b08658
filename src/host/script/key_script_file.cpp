// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts from files and pipes.
#include "host/script/key_script_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace keldrav {

namespace {

// Left unset until read into: a short script touches only the pages its bytes fill.
constexpr std::size_t kPieceSize = 32 * 1024;

StartError unreadable(const std::string& path, int error) {
  return usageError("cannot read the key script " + path + ": " + std::strerror(error));
}

StartError notKept(const std::string& path, int error) {
  return usageError("cannot keep a copy of the key script " + path + ": " + std::strerror(error));
}

bool writeWhole(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t wrote = ::write(fd, bytes, count);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    bytes += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// An unnamed file for a copy of the script: gone with the process, whatever ends it.
int unnamedTemporaryFile() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0')
    directory = "/tmp";
  const int fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return fd;
  std::FILE* file = std::tmpfile();  // a named file, removed at once
  if (file == nullptr)
    return -1;
  const int copy = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  std::fclose(file);
  return copy;
}

// Waits until the stream has bytes or its end. A pipe is read to its end before the run
// starts: when its writer keeps it waiting (a named pipe nobody writes yet, a pipe that stays
// open) for a second, one line says so, as for a record's named pipe with no reader; a writer
// that is only slow to start, on a busy machine, is waited for without a word.
void waitForBytes(int fd, const std::string& path, bool& told) {
  constexpr int kQuietBeforeTellingMs = 1000;
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, told ? 0 : kQuietBeforeTellingMs) != 0)
    return;
  if (!told) {
    std::fprintf(stderr,
                 "keldrav: waiting for the end of the key script %s (a pipe or other stream is "
                 "read to its end before the run starts)\n",
                 printableLine(path).c_str());
    told = true;
  }
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// The reading buffers are left unset until read into (new char[], since the web toolchain's
// library has no make_shared_for_overwrite).

// The pieces of a stream as it is read, each also written to the copy when there is one.
ScriptPieces streamPieces(int fd, int copy, const std::string& path) {
  return [fd, copy, path, told = false,
          buffer = std::shared_ptr<char[]>(
              new char[kPieceSize])]() mutable -> StartResult<std::string_view> {
    for (;;) {
      waitForBytes(fd, path, told);
      const ssize_t got = ::read(fd, buffer.get(), kPieceSize);
      if (got < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (got < 0)
        return unreadable(path, errno);
      const auto count = static_cast<std::size_t>(got);
      if (copy >= 0 && !writeWhole(copy, buffer.get(), count))
        return notKept(path, errno);
      return std::string_view(buffer.get(), count);
    }
  };
}

}  // namespace

StartResult<std::unique_ptr<KeyScriptFile>> KeyScriptFile::open(const std::string& path) {
  int fd = -1;
  do {
    // Without waiting for a named pipe's writer: the reading waits for it, with its line.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return unreadable(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return unreadable(path, error);
  }
  // A regular file is read twice; any other stream is copied while it is checked, and the
  // copy is read as the keys are used.
  int copy = -1;
  if (!S_ISREG(status.st_mode)) {
    copy = unnamedTemporaryFile();
    if (copy < 0) {
      const int error = errno;
      ::close(fd);
      return notKept(path, error);
    }
  }
  std::unique_ptr<KeyScriptFile> script(new KeyScriptFile(path, copy >= 0 ? copy : fd));
  std::optional<StartError> problem =
      script->checkWhole(copy >= 0 ? streamPieces(fd, copy, path) : script->piecesFrom(0));
  if (copy >= 0)
    ::close(fd);
  if (problem)
    return *problem;
  return script;
}

KeyScriptFile::~KeyScriptFile() {
  ::close(fd_);
}

ScriptPieces KeyScriptFile::piecesFrom(std::uint64_t offset) const {
  return [fd = fd_, path = path_, offset = static_cast<off_t>(offset),
          buffer = std::shared_ptr<char[]>(
              new char[kPieceSize])]() mutable -> StartResult<std::string_view> {
    for (;;) {
      const ssize_t got = ::pread(fd, buffer.get(), kPieceSize, offset);
      if (got >= 0) {
        offset += got;
        return std::string_view(buffer.get(), static_cast<std::size_t>(got));
      }
      if (errno != EINTR)
        return unreadable(path, errno);
    }
  };
}

}  // namespace keldrav
