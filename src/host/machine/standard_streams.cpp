// SPDX-License-Identifier: GPL-2.0-or-later
// The process's standard streams.
#include "host/machine/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/process/end_request.h"

namespace keldrav {

// Serves standard input byte by byte, first from typed bytes and then from blocks read off the
// descriptor, and passes standard output to stdio, or to standard error for a console. A failed
// write does not stop the run: its error is kept until finish() reports it with the last text
// written.
bool isRedirected(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return false;
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

// Left closed, a number from 0 to 2 would go to a file opened later, which would then be used as a
// standard stream.
ClosedStreams fillClosedStandardStreams() {
  bool closed[3] = {false, false, false};
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    closed[fd] = true;
    // The lowest free descriptor, so this very one: those below it are open by now.
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null >= 0 && null != fd)
      ::close(null);  // not expected; the stream stays closed rather than taking another number
  }
  return {closed[0], closed[1], closed[2]};
}

void StandardInput::typeFirst(std::string bytes, std::function<void()> typed) {
  typed_ = std::move(bytes);
  typedAt_ = 0;
  typedDone_ = std::move(typed);
}

std::optional<std::uint8_t> StandardInput::readByte() {
  if (typedAt_ < typed_.size()) {
    const auto byte = static_cast<std::uint8_t>(typed_[typedAt_++]);
    // The callback is taken out before it runs, so it runs once and may itself call typeFirst();
    // the byte to return is already copied.
    if (typedAt_ == typed_.size() && typedDone_)
      std::exchange(typedDone_, nullptr)();
    return byte;
  }
  while (at_ == end_) {
    if (ended_ || !waitUntilReadable(STDIN_FILENO))
      return std::nullopt;
    const ssize_t got = ::read(STDIN_FILENO, bytes_.data(), bytes_.size());
    if (got < 0 && errno == EINTR)
      continue;
    // A read error counts as the end of input, and ended_ keeps later calls from reading again.
    if (got <= 0) {
      ended_ = true;
      return std::nullopt;
    }
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  return bytes_[at_++];
}

void StandardOutput::write(std::uint8_t character) {
  if (console_) {
    std::fputc(character, stderr);
    return;
  }
  // Only the first error is kept; as stdio buffers, it may belong to earlier bytes.
  if (std::fputc(character, stdout) == EOF && error_ == 0)
    error_ = errno;
  // The last line written, kept for the end of the run.
  if (character == '\n') {
    // An empty line does not replace the kept one: after "a\n\n" it is still "a".
    if (!currentLine_.empty())
      lastLine_ = std::move(currentLine_);
    currentLine_.clear();
  } else if (character != '\r' && currentLine_.size() < kKeptLine) {
    currentLine_.push_back(static_cast<char>(character));
  }
}

void StandardOutput::finish() {
  if (std::fflush(stdout) != 0 && error_ == 0)
    error_ = errno;
  if (error_ == 0)
    return;
  // An unfinished line is newer than the last finished one, so it goes first.
  const std::string& last = currentLine_.empty() ? lastLine_ : currentLine_;
  std::fprintf(stderr, "keldrav: the standard output could not be written: %s\n",
               std::strerror(error_));
  if (!last.empty())
    std::fprintf(stderr, "%s\n", last.c_str());
}

}  // namespace keldrav
