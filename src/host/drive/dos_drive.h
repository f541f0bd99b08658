// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: on a host directory: DOS paths mapped case-insensitively onto host names, the DOS
// device names, errno turned into the program's error numbers, and saves made safe
// (safe_save.h) that replace a file only once all its new bytes are written and flushed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "host/drive/safe_save.h"
#include "pc/file_services.h"

namespace keldrav {

// The entry of a host directory that a DOS name (one component, in the PC's character set)
// reaches: the one spelt exactly so, else the first that equals it ignoring case, else the name
// itself in the host's characters.
std::string hostEntryFor(const std::string& directory, std::string_view dosName);

// Whether a last component names a DOS device (CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3,
// CLOCK$), with or without an extension.
bool namesDosDevice(std::string_view dosName);

class DosDrive final : public FileServices {
 public:
  // The system write (write(2)); replaceable so that tests can make the disk fill up.
  using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
  // Told of a save that has taken its place: the host directory and the name of the entry
  // that now holds the new bytes.
  using SavedFunction = std::function<void(const std::string& directory, const std::string& name)>;

  // directory: the host directory that is drive C: and its root the current directory.
  explicit DosDrive(std::string directory, WriteFunction write = nullptr);
  ~DosDrive() override;  // abandons what is still open: unfinished saves leave no trace
  DosDrive(const DosDrive&) = delete;
  DosDrive& operator=(const DosDrive&) = delete;

  // saved is called for every save that succeeds from now on.
  void watchSaves(SavedFunction saved) { saved_ = std::move(saved); }

  char currentDrive() override { return 'C'; }
  std::optional<std::string> currentDirectory(char drive) override;
  OpenedFile openForReading(std::string_view path) override;
  OpenedFile openForWriting(std::string_view path) override;
  bool isDevice(FileHandle handle) override;
  Transfer read(FileHandle handle, std::span<std::uint8_t> bytes) override;
  Transfer write(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  ErrorNumber close(FileHandle handle) override;
  void discard(FileHandle handle) override;

 private:
  struct OpenFile {
    int fd = -1;  // -1: the NUL device
    bool writing = false;
    SaveFile save;  // writing a disk file: the save its bytes go to (its fd is fd)
    // Writing a disk file: the drive's entry that the save gives its bytes, as located (a link
    // stays the link's name, though the save goes to what it leads to).
    std::string directory;
    std::string name;
  };

  // A DOS path on the host: the directory that holds its last component, and that
  // component's host name.
  struct Located {
    std::string directory;
    std::string name;
    std::string dosName;  // the last component as DOS names it
    // DeviceUnavailable another drive, PathNotFound a missing directory, PathFileAccessError the
    // root itself
    ErrorNumber error = ErrorNumber::None;
  };
  Located locate(std::string_view path) const;
  OpenedFile openDevice(const std::string& dosName, bool writing);
  OpenedFile add(OpenFile file);
  void abandon(OpenFile& file);

  std::string root_;
  WriteFunction write_;
  SavedFunction saved_;
  std::map<std::uint32_t, OpenFile> files_;
  std::uint32_t nextHandle_ = 1;
};

}  // namespace keldrav
