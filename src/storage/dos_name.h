// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file names: a name as the user typed it, turned into the resolved path that is opened,
// or the error number that refuses it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_time_error.h"

namespace keldrav {

// A resolved path such as "C:\DIR\SIGNAL.TXT", or the error that refuses the name.
struct ResolvedName {
  std::string path;  // valid when there is no error
  // BadFileNameOrNumber empty, BadFileName not a valid file name, DeviceUnavailable a device
  // or drive missing
  ErrorNumber error = ErrorNumber::None;
};

// The current directory of a drive: "" for the root, "DIR\SUB" deeper; nothing when the
// drive does not exist.
using CurrentDirectory = std::function<std::optional<std::string>(char drive)>;

// Resolves a name against the current drive and directories: device channel names, the
// drive letter, relative and absolute paths, upper case, "." and "..", the 8.3 form and the
// bytes a name may not hold.
ResolvedName resolveDosName(std::string_view name, char currentDrive,
                            const CurrentDirectory& currentDirectory);

// resolveDosName on the machine's drives; a refused name ends the program with its error.
std::string resolveFileName(std::string_view name, Step step);

}  // namespace keldrav
