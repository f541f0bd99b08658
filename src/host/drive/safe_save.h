// SPDX-License-Identifier: GPL-2.0-or-later
// The safe save: a file's new bytes go into a new file beside it, which takes the file's name
// only once all of them are written and flushed. A save that fails, is abandoned or is killed
// on the way leaves the old file as it was and no file of its own behind.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace keldrav {

// The mark in the name of a file on its way to its place (".SIGNAL.TXT.keldrav-" and six
// letters), which a listing of the drive leaves out.
inline constexpr std::string_view kOnItsWayMark = ".keldrav-";

// A name beside the target's that no one else is likely to use: a point, the target's name,
// the mark and six random letters.
std::string onItsWayNameFor(std::string_view targetName);

// A save on its way: its open file, and the file whose place it takes.
struct SaveFile {
  int fd = -1;
  // The named file where the new bytes go first; empty while they go into an unnamed one.
  std::string temporaryPath;
  std::string targetPath;
};

// Starts the save of target (a regular file's path, links already followed). replaced: the
// file there now, whose mode and, where the system lets it, owner and group the new file
// keeps; null for a new file. 0 or the errno of the failure; EEXIST when no free temporary
// name was found.
int startSave(const std::string& target, const struct stat* replaced, SaveFile& save);

// The new bytes reach the disk, then take the target's place; the file is closed. 0 or the
// errno of the failure, the old file untouched then.
int finishSave(SaveFile& save);

// Closes the file and leaves the target as it was.
void abandonSave(SaveFile& save);

}  // namespace keldrav
