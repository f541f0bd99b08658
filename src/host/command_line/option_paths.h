// SPDX-License-Identifier: GPL-2.0-or-later
// The files and directories that the options name, checked before anything starts.
#pragma once

#include <optional>

#include "host/command_line/options.h"
#include "host/process/start_result.h"

namespace keldrav {

// The usage error of the first path that cannot serve: a missing --drive, --snapshots or
// --screenshots directory, a --keys script that cannot be read, or a --record that is the key
// script itself.
std::optional<StartError> checkOptionPaths(const Options& options);

}  // namespace keldrav
