// SPDX-License-Identifier: GPL-2.0-or-later
// What starting a part of the host gives: the part, or why it could not start. Every start-up
// failure of the host (options, key script, port sinks, display) travels this one way to the
// entry, which writes its line and ends with its status before the program runs.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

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

// The line as the entry writes it: control bytes (a line break among them) escaped, so that a
// name given on the command line cannot make it two lines. Bytes from 128 up stay: file names
// in UTF-8 are written as they are.
inline std::string printableLine(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += escapedByte(byte);
    } else {
      out.push_back(c);
    }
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

}  // namespace keldrav
