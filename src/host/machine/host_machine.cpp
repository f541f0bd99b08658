// The host's machine services.
#include "host/machine/host_machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/process/termination_signals.h"

#include "pc/video_memory.h"

namespace keldrav {

bool isRedirected(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return false;
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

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

HostMachine::HostMachine(bool stdinConsole, bool stdoutConsole)
    : stdinConsole_(stdinConsole), stdoutConsole_(stdoutConsole) {}

KeyState HostMachine::checkKey() {
  endRunOnTerminationSignal();
  // The window's close ends the run whatever the keys come from, a key script included.
  if (closeAsked())
    return KeyState::Shutdown;
  const std::uint64_t videoChangesNow = videoChanges();
  const bool portQuiet = portBytes_ == portBytesAtLastCheck_;
  if (portQuiet && !portIdle_ && port_ != nullptr) {
    port_->idle();
    portIdle_ = true;
  }
  const bool quiet = videoChangesNow == videoChangesAtLastCheck_ && portQuiet;
  videoChangesAtLastCheck_ = videoChangesNow;
  portBytesAtLastCheck_ = portBytes_;
  return keys_->checkKey(quiet);
}

KeyPress HostMachine::takeKey() {
  return keys_->takeKey();
}

void HostMachine::discardKeys() {
  keys_->discardKeys();
}

void HostMachine::bell() {
  bell_->ring();
}

void HostMachine::typeBeforeStdin(std::string bytes, std::function<void()> typed) {
  stdinTyped_ = std::move(bytes);
  stdinTypedAt_ = 0;
  stdinTypedDone_ = std::move(typed);
}

std::optional<std::uint8_t> HostMachine::readStdinByte() {
  endRunOnTerminationSignal();
  if (stdinTypedAt_ < stdinTyped_.size()) {
    const auto byte = static_cast<std::uint8_t>(stdinTyped_[stdinTypedAt_++]);
    if (stdinTypedAt_ == stdinTyped_.size() && stdinTypedDone_)
      std::exchange(stdinTypedDone_, nullptr)();
    return byte;
  }
  while (stdinAt_ == stdinEnd_) {
    if (stdinEnded_ || !waitUntilReadable(STDIN_FILENO))
      return std::nullopt;
    const ssize_t got = ::read(STDIN_FILENO, stdinBytes_.data(), stdinBytes_.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      stdinEnded_ = true;
      return std::nullopt;
    }
    stdinAt_ = 0;
    stdinEnd_ = static_cast<std::size_t>(got);
  }
  return stdinBytes_[stdinAt_++];
}

// A console standard output is the emulated screen, where the program writes the text too;
// the echo on stderr keeps it visible in a terminal and in logs.
void HostMachine::writeStdout(std::uint8_t character) {
  endRunOnTerminationSignal();
  if (stdoutConsole_) {
    std::fputc(character, stderr);
    return;
  }
  if (std::fputc(character, stdout) == EOF && stdoutError_ == 0)
    stdoutError_ = errno;
  // The last line written, kept for the end of the run.
  if (character == '\n') {
    if (!currentLine_.empty())
      lastLine_ = std::move(currentLine_);
    currentLine_.clear();
  } else if (character != '\r' && currentLine_.size() < kKeptLine) {
    currentLine_.push_back(static_cast<char>(character));
  }
}

void HostMachine::finishStdout() {
  if (std::fflush(stdout) != 0 && stdoutError_ == 0)
    stdoutError_ = errno;
  if (stdoutError_ == 0)
    return;
  const std::string& last = currentLine_.empty() ? lastLine_ : currentLine_;
  std::fprintf(stderr, "keldrav: the standard output could not be written: %s\n",
               std::strerror(stdoutError_));
  if (!last.empty())
    std::fprintf(stderr, "%s\n", last.c_str());
}

void HostMachine::writePortBytes(std::uint16_t /*port*/, std::span<const std::uint8_t> values) {
  endRunOnTerminationSignal();
  portBytes_ += values.size();
  portIdle_ = false;
  if (port_ != nullptr)
    port_->write(values);
}

FileServices& HostMachine::files() {
  assert(files_ != nullptr);
  return *files_;
}

}  // namespace keldrav
