// SPDX-License-Identifier: GPL-2.0-or-later
// The process's standard streams as the program's console input and output see them: what
// counts as redirected, closed streams at start, a redirected input read a block at a time,
// and an output whose last line is kept for a failure to report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace keldrav {

// A standard stream counts as redirected when it is a regular file or a pipe; anything else
// (a terminal, /dev/null, a closed stream) counts as the console.
bool isRedirected(int fd);

// The standard streams (descriptors 0 to 2) that were closed at start. Each one gets /dev/null
// in its place, so that no file opened later takes its number: a record file would otherwise
// receive what the program writes on standard error.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};
ClosedStreams fillClosedStandardStreams();

// A redirected standard input, read here rather than through stdio so that a wait for the
// next byte of a pipe can end on a termination signal.
class StandardInput {
 public:
  // Bytes given before the input's own, as if they came first in it; typed is called once the
  // last of them has been read.
  void typeFirst(std::string bytes, std::function<void()> typed);
  // The next byte; none at the end of the input or when the run is to end.
  std::optional<std::uint8_t> readByte();

 private:
  std::array<std::uint8_t, 4096> bytes_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::string typed_;
  std::size_t typedAt_ = 0;
  std::function<void()> typedDone_;
};

// The standard output. A console one is the emulated screen, where the program writes the
// text too: it is echoed on standard error, to stay visible in a terminal and in logs.
class StandardOutput {
 public:
  explicit StandardOutput(bool console) : console_(console) {}

  void write(std::uint8_t character);
  // Sends what is buffered. When it could not all be written (a full disk), the cause and the
  // last line written (the program's last words, a fatal report among them) go to standard
  // error, so they are not lost without a word.
  void finish();

 private:
  static constexpr std::size_t kKeptLine = 256;
  bool console_;
  int error_ = 0;  // the first failure of a write
  std::string currentLine_;
  std::string lastLine_;
};

}  // namespace keldrav
