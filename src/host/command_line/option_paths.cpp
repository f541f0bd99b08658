// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up checks of the paths the options name: looked at, never opened.
#include "host/command_line/option_paths.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace keldrav {

namespace {

std::optional<StartError> checkDirectory(const char* option, const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return std::nullopt;
  const bool exists = std::filesystem::exists(path, error);
  return usageError(std::string(option) + ": " + path +
                    (exists ? " is not a directory" : ": no such directory"));
}

}  // namespace

std::optional<StartError> checkOptionPaths(const Options& options) {
  const std::pair<const char*, std::optional<std::string>> directories[] = {
      {"--drive", options.driveDir},
      {"--snapshots", options.snapshotsDir},
      {"--screenshots", options.screenshotsDir},
  };
  for (const auto& [option, path] : directories) {
    if (!path)
      continue;
    if (auto problem = checkDirectory(option, *path))
      return problem;
  }
  // The script is only looked at, not opened: a FIFO given as the script would wait here for
  // its writer, and its first bytes would be lost to the reader that follows.
  if (options.keysFile) {
    std::error_code error;
    if (std::filesystem::is_directory(*options.keysFile, error))
      return usageError("--keys: " + *options.keysFile + " is a directory, not a key script");
    if (::access(options.keysFile->c_str(), R_OK) != 0)
      return usageError("cannot read the key script " + *options.keysFile);
    // The record would empty the script before it is read.
    if (options.recordFile && *options.recordFile != "-" &&
        std::filesystem::equivalent(*options.recordFile, *options.keysFile, error)) {
      return usageError("--record: " + *options.recordFile + " is the key script");
    }
  }
  return std::nullopt;
}

}  // namespace keldrav
