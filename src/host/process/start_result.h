// SPDX-License-Identifier: GPL-2.0-or-later
// What starting a part of the host gives: the part, or why it could not start. Every start-up
// failure of the host (options, key script, port sinks, display) travels this one way to the
// entry, which writes its line and ends with its status; a failure once the program runs is
// thrown as a HostFailure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "pc/code_page_437.h"

namespace keldrav {

struct StartError {
  static constexpr int kUsage = 2;     // a bad option or key script
  static constexpr int kDevice = 255;  // a device or the display could not be started or kept

  int status = kDevice;
  std::string line;  // the one line for standard error, without the program's name
  // What failed alone, without what to do about it, for a notice that tells it among other
  // things; and the system's error number behind it. Empty and 0 where there is none.
  std::string cause;
  int systemError = 0;
};

inline StartError usageError(std::string line) {
  return {StartError::kUsage, std::move(line)};
}

inline StartError deviceError(std::string line) {
  return {StartError::kDevice, std::move(line)};
}

// A byte written as \xNN, two capital hexadecimal digits.
inline std::string escapedByte(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

// The line as the entry writes it: control characters escaped, so that a name given on the
// command line can neither make it two lines nor command the terminal. They are the bytes
// below 32 and DEL, the C1 controls U+0080 to U+009F in their UTF-8 form, and the bytes 128
// to 159 outside any UTF-8 character, which a terminal of 8-bit characters takes as C1
// controls. Every other byte stays: file names in UTF-8 are written as they are.
inline std::string printableLine(std::string_view line) {
  std::string out;
  while (!line.empty()) {
    const std::optional<Utf8Character> character = firstUtf8Character(line);
    // A byte outside any UTF-8 character counts as the character of its own code.
    const std::size_t length = character ? character->length : 1;
    const char32_t code = character ? character->character : static_cast<unsigned char>(line[0]);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    for (const char byte : line.substr(0, length)) {
      if (control) {
        out += escapedByte(static_cast<unsigned char>(byte));
      } else {
        out.push_back(byte);
      }
    }
    line.remove_prefix(length);
  }
  return out;
}

template <typename Part>
class StartResult {
 public:
  StartResult(Part part) : outcome_(std::move(part)) {}          // NOLINT: implicit by design
  StartResult(StartError error) : outcome_(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool started() const { return std::holds_alternative<Part>(outcome_); }
  explicit operator bool() const { return started(); }

  Part& operator*() { return std::get<Part>(outcome_); }
  Part* operator->() { return &std::get<Part>(outcome_); }
  const Part& operator*() const { return std::get<Part>(outcome_); }
  const Part* operator->() const { return &std::get<Part>(outcome_); }

  [[nodiscard]] const StartError& error() const { return std::get<StartError>(outcome_); }

 private:
  std::variant<Part, StartError> outcome_;
};

// A part of the host that cannot go on once the program runs (a snapshot that cannot be
// written, a display that went away) ends the run at once: thrown through the program to the
// entry, which writes the line and ends with the status.
struct HostFailure {
  StartError error;
};

}  // namespace keldrav
