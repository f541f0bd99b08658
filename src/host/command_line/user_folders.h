// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own folders for a start from the desktop menu: drive C: in the documents folder,
// PrtSc's pictures in the pictures folder, as the desktop's user directories name them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/command_line/options.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

// An environment variable's value; nothing when it is unset or empty.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> processEnvironment(const std::string& name);

struct UserFolders {
  std::string drive;        // the documents folder's keldrav, else ~/keldrav
  std::string screenshots;  // the pictures folder, else the drive's folder
};

// A user directory such as XDG_DOCUMENTS_DIR: the environment's value when it is set, else
// the entry of user-dirs.dirs in the configuration folder; nothing when neither names one.
// A relative path in HOME, XDG_CONFIG_HOME or the variable itself counts as unset, and
// user-dirs.dirs counts as missing when it is no regular file of at most 64 KiB; each is said
// in one line to warnings.
std::optional<std::string> userDirectory(const std::string& variable,
                                         const EnvironmentLookup& environment,
                                         Warnings warnings = {});

// The folders of a desktop start; nothing when there is no home folder to put them in.
std::optional<UserFolders> userFolders(const EnvironmentLookup& environment,
                                       Warnings warnings = {});

// For --desktop, drive C: and PrtSc's folder where the options leave them unset: the user's
// own folders, made when they are missing. Gives why they cannot be used.
std::optional<StartError> useDesktopFolders(Options& options, const EnvironmentLookup& environment,
                                            Warnings warnings = {});

}  // namespace keldrav
