// SPDX-License-Identifier: GPL-2.0-or-later
// A drive C: on a fresh temporary directory for tests, removed with everything in it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/drive/dos_drive.h"

namespace keldrav {

// Gives a test two views of one directory: `drive` reaches it through DosDrive, while put, get and
// entries go straight to the host's files. A test can so prepare files behind the drive's back, or
// check what it left on disk.
class TemporaryDrive {
 public:
  explicit TemporaryDrive(DosDrive::WriteFunction write = nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "keldrav-drive-XXXXXX");
    // mkdtemp overwrites the X's in `pattern` itself, so the buffer must be writable; `dir` keeps
    // a copy.
    dir = ::mkdtemp(pattern.data());
    drive = std::make_unique<DosDrive>(dir, std::move(write));
  }
  ~TemporaryDrive() {
    // Members are destroyed only after this body, so without the reset the drive would outlive its
    // directory.
    drive.reset();
    std::filesystem::remove_all(dir);
  }
  TemporaryDrive(const TemporaryDrive&) = delete;
  TemporaryDrive& operator=(const TemporaryDrive&) = delete;

  std::string path(const std::string& name) const { return dir + "/" + name; }

  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream file(path(name), std::ios::binary);
    file << bytes;
  }
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::string get(const std::string& name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // The names in the drive's root, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
  std::unique_ptr<DosDrive> drive;
};

}  // namespace keldrav
