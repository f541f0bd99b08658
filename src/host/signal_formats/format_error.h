// SPDX-License-Identifier: GPL-2.0-or-later
// Why a file cannot become a signal, or a signal a file: the cause in words, for the one line
// that names the file.
#pragma once

#include <stdexcept>
#include <string>

namespace keldrav {

struct SignalFormatError : std::runtime_error {
  explicit SignalFormatError(const std::string& cause) : std::runtime_error(cause) {}
};

}  // namespace keldrav
