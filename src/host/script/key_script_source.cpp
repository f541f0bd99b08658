// SPDX-License-Identifier: GPL-2.0-or-later
// The check every key script source shares; the script held in memory; scripts from files
// and streams, copied and mapped.
#include "host/script/key_script_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/script/key_script_parser.h"

namespace keldrav {

std::optional<StartError> KeyScriptSource::check(std::string_view text, std::string_view origin) {
  KeyScriptParser parser(text, origin);
  while (parser.skipTypedRun(), parser.next() != nullptr)
    passed(parser.offset());
  if (parser.problem())
    return parser.problem();
  text_ = text;
  return std::nullopt;
}

StartResult<std::unique_ptr<KeyScriptText>> KeyScriptText::check(std::string text) {
  std::unique_ptr<KeyScriptText> script(new KeyScriptText(std::move(text)));
  if (std::optional<StartError> problem = script->KeyScriptSource::check(script->text_))
    return *problem;
  return script;
}

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
// The mapped copy's pages are let go this many bytes at a time.
constexpr std::size_t kGivenBack = 256 * 1024;

StartError unreadable(const std::string& path, int error) {
  return usageError("cannot read the key script " + path + ": " + std::strerror(error));
}

StartError notKept(const std::string& path, int error) {
  return usageError("cannot keep a copy of the key script " + path + ": " + std::strerror(error));
}

bool writeWhole(int fd, const char* bytes, std::size_t count) {
  for (ssize_t wrote = 0; count > 0; bytes += wrote, count -= static_cast<std::size_t>(wrote)) {
    while ((wrote = ::write(fd, bytes, count)) < 0 && errno == EINTR) {
    }
    if (wrote <= 0)
      return false;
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

// Copies the stream into the copy: to its end, to one byte past the longest script, or to the
// end of the piece that holds a NUL, which no script holds (so that an endless binary stream
// ends at once). The bytes copied, or the problem.
StartResult<std::size_t> copyStream(int fd, int copy, const std::string& path) {
  const std::unique_ptr<char[]> buffer(new char[kPieceSize]);  // left unset until read into
  std::size_t copied = 0;
  bool told = false;
  while (copied <= kLongestScript) {
    waitForBytes(fd, path, told);
    const ssize_t got = ::read(fd, buffer.get(), std::min(kPieceSize, kLongestScript + 1 - copied));
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (got < 0)
      return unreadable(path, errno);
    const auto count = static_cast<std::size_t>(got);
    if (!writeWhole(copy, buffer.get(), count))
      return notKept(path, errno);
    copied += count;
    if (count == 0 || std::memchr(buffer.get(), '\0', count) != nullptr)
      break;
  }
  return copied;
}

}  // namespace

StartResult<std::unique_ptr<KeyScriptFile>> KeyScriptFile::open(const std::string& path) {
  // Without waiting for a named pipe's writer: the copy waits for it, with its line.
  int fd = -1;
  while ((fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0 &&
         errno == EINTR) {
  }
  if (fd < 0)
    return unreadable(path, errno);
  // A directory is refused by its first read.
  const int copy = unnamedTemporaryFile();
  StartResult<std::size_t> copied = copy < 0 ? notKept(path, errno) : copyStream(fd, copy, path);
  ::close(fd);
  void* bytes = nullptr;
  if (copied && *copied > 0 &&
      (bytes = ::mmap(nullptr, *copied, PROT_READ, MAP_SHARED, copy, 0)) == MAP_FAILED)
    copied = notKept(path, errno);
  if (copy >= 0)
    ::close(copy);  // the mapping keeps the file
  if (!copied)
    return copied.error();
  std::unique_ptr<KeyScriptFile> script(new KeyScriptFile(static_cast<char*>(bytes), *copied));
  if (std::optional<StartError> problem = script->check({script->bytes_, script->size_}, path))
    return *problem;
  script->givenBack_ = 0;  // the readings begin again from the start
  return script;
}

KeyScriptFile::~KeyScriptFile() {
  ::munmap(bytes_, size_);  // nothing for a script of no bytes, which has no mapping
}

void KeyScriptFile::passed(std::size_t offset) const {
  // The copy's pages come back from the file if a reading goes over them again.
  if (offset < givenBack_ + kGivenBack)
    return;
  const std::size_t to = offset / kGivenBack * kGivenBack;
  ::madvise(bytes_ + givenBack_, to - givenBack_, MADV_DONTNEED);
  givenBack_ = to;
}

}  // namespace keldrav
