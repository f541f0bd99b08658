// SPDX-License-Identifier: GPL-2.0-or-later
// A signal file named on the command line, as drive C: reaches it: its folder becomes drive C:
// and its DOS name is what the load screen is answered with.
#pragma once

#include <string>

#include "host/process/start_result.h"

namespace keldrav {

struct FileToOpen {
  std::string folder;  // the host folder that becomes drive C:
  std::string name;    // the file's name as typed at the load screen, in UTF-8
};

// The file's folder and name; a usage error when there is no such file, when it is no
// regular file, or when its name is no DOS name (8.3, no blanks, in code page 437) that the
// drive would resolve to this same file.
StartResult<FileToOpen> locateFileToOpen(const std::string& path);

}  // namespace keldrav
