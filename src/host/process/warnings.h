// SPDX-License-Identifier: GPL-2.0-or-later
// Where the host's sinks write their notices and warnings, a line at a time: a stream the caller
// gives (a test's), or standard error through the C library. A run with nothing but a notice to
// say then never sets up the standard streams and their locale, which would cost a short
// headless run more memory than all the rest of its start.
#pragma once

#include <ostream>
#include <string_view>

namespace keldrav {

class Warnings {
 public:
  Warnings() = default;                                 // standard error
  Warnings(std::ostream& stream) : stream_(&stream) {}  // NOLINT: implicit by design

  Warnings& operator<<(std::string_view text);
  Warnings& operator<<(char c) { return *this << std::string_view(&c, 1); }

 private:
  std::ostream* stream_ = nullptr;
};

}  // namespace keldrav
