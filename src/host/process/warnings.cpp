// SPDX-License-Identifier: GPL-2.0-or-later
// Notices and warnings to their stream or to standard error.
#include "host/process/warnings.h"

#include <cstdio>

namespace keldrav {

Warnings& Warnings::operator<<(std::string_view text) {
  if (stream_) {
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (text.ends_with('\n'))
      stream_->flush();
  } else {
    std::fwrite(text.data(), 1, text.size(), stderr);  // unbuffered: out at once
  }
  return *this;
}

}  // namespace keldrav
