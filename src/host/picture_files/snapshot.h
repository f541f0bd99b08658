// SPDX-License-Identifier: GPL-2.0-or-later
// Snapshots of the screen for headless runs: NAME.txt, the exact state for tests, and
// NAME.png, the picture a person sees.
#pragma once

#include <optional>
#include <string>

#include "host/picture/snapshot_text.h"
#include "host/process/start_result.h"
#include "pc/video_memory.h"

namespace keldrav {

// Writes DIR/NAME.txt and DIR/NAME.png, each replacing what had its name (a link is replaced,
// not followed). A name that is the key script itself (keysFile, when given) is refused, as
// a bad key script; a file that cannot be written gives the device error with its cause.
std::optional<StartError> writeSnapshot(const std::string& dir, const std::string& name,
                                        const VideoState& state,
                                        const std::optional<std::string>& keysFile);

}  // namespace keldrav
