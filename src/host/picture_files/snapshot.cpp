// SPDX-License-Identifier: GPL-2.0-or-later
// The snapshot files.
#include "host/picture_files/snapshot.h"

#include <cstring>
#include <filesystem>

#include "host/picture_files/picture_file.h"
#include "host/picture_files/png_file.h"

namespace keldrav {
// Pairs each of the two target names with a writer, then goes over the pairs twice. The first pass
// compares both names with the key script before anything is written, so a refusal changes no
// file. The second stops at the first failure, so the new text file stays when the PNG fails.
std::optional<StartError> writeSnapshot(const std::string& dir, const std::string& name,
                                        const VideoState& state,
                                        const std::optional<std::string>& keysFile) {
  const std::string base = dir + "/" + name;
  const std::string text = textSnapshot(state);
  const std::pair<std::string, FileWriter> files[] = {
      {base + ".txt",
       [&text](std::FILE* file) {
         return std::fwrite(text.data(), 1, text.size(), file) == text.size();
       }},
      {base + ".png", [&state](std::FILE* file) { return writePng(state, file); }},
  };
  for (const auto& [path, write] : files) {
    std::error_code error;
    // Compares the files themselves, so another spelling or a link also matches; a missing target
    // gives false, not an exception.
    if (keysFile && std::filesystem::equivalent(path, *keysFile, error))
      return usageError("the snapshot " + path + " would overwrite the key script");
  }
  for (const auto& [path, write] : files) {
    if (const int error = replaceFile(path, write))
      return deviceError("cannot write the snapshot " + path + ": " + std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace keldrav
