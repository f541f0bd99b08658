// SPDX-License-Identifier: GPL-2.0-or-later
// The video subsystem of a real display, and the lines that say why a window cannot open.
#pragma once

#include <optional>
#include <string>

#include "host/process/start_result.h"

namespace keldrav {

// A start-up line about the display: what failed, SDL's reason, and what to do instead.
std::string sdlProblem(const std::string& what);

// The video subsystem, started only where a display is named, for as long as the window lives.
class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Why no window can open: no display named, none answering, or SDL failing to start.
  std::optional<StartError> start() const;

 private:
  bool started_;
};

}  // namespace keldrav
