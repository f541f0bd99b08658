// SPDX-License-Identifier: GPL-2.0-or-later
// The project's own files, read by the tests that hold the documentation to the code.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace keldrav {

// The whole of a file of the source tree, by its path from the tree's top; empty if missing.
inline std::string sourceFile(const std::string& path) {
  std::ifstream file(std::string(KELDRAV_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace keldrav
