// SPDX-License-Identifier: GPL-2.0-or-later
// The files that pictures and snapshots are written into, never through a link found in
// their place: a link in the snapshots folder must not lead a write to another file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace keldrav {

// Writes into the open file; false when a write failed, errno telling why.
using FileWriter = std::function<bool(std::FILE* file)>;

// Writes path anew: the bytes go into a new file beside it, which then takes the name; what
// had the name before (a file, a link) is replaced, not written through, and stays as it was
// when the write fails. Gives 0, or the errno of the failure.
int replaceFile(const std::string& path, const FileWriter& write);

// Writes path only when nothing has that name yet, not even a link: EEXIST when something
// has. Gives 0, or the errno of the failure; a failed write leaves no file.
int createNewFile(const std::string& path, const FileWriter& write);

}  // namespace keldrav
