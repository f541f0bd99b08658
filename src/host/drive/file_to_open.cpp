// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file to open: it must be a file the program itself can load by the name typed.
#include "host/drive/file_to_open.h"

#include <filesystem>

#include "host/drive/dos_drive.h"
#include "host/drive/loadable_name.h"

namespace keldrav {

StartResult<FileToOpen> locateFileToOpen(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given(path);
  std::error_code error;
  const fs::file_status status = fs::status(given, error);
  // A file that cannot be reached is told by its cause, as a file tool would tell it: a folder
  // without search permission, a link that leads round in a circle, a file in place of a folder.
  if (error && error != std::errc::no_such_file_or_directory)
    return usageError(path + ": " + error.message());
  if (!fs::exists(status))
    return usageError(path + ": no such signal file");
  if (!fs::is_regular_file(status))
    return usageError(path + ": not a signal file but a " +
                      (fs::is_directory(status) ? "directory" : "device or other special file"));
  FileToOpen file;
  file.name = given.filename().string();
  file.folder = given.has_parent_path() ? given.parent_path().string() : ".";
  const LoadableName loadable = loadableName(file.name);
  if (!loadable.dosName)
    return usageError(path + ": " + loadable.problem);
  const std::string reached = hostEntryFor(file.folder, *loadable.dosName);
  if (reached != file.name) {
    return usageError(path + ": " + reached +
                      " in the same folder has the same DOS name and would be loaded instead");
  }
  return file;
}

}  // namespace keldrav
