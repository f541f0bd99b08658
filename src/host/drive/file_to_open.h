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
// regular file, or when the load screen would not find it by its name (loadableName) or
// would find another file of the folder first.
StartResult<FileToOpen> locateFileToOpen(const std::string& path);

}  // namespace keldrav
