// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's file services as the file channel uses them: resolved DOS paths in, handles
// and the program's error numbers out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/run_time_error.h"

namespace keldrav {

// An open file of the machine.
enum class FileHandle : std::uint32_t {};

// A handle, or the error number of the refusal.
struct OpenedFile {
  FileHandle handle{};
  ErrorNumber error = ErrorNumber::None;  // None: opened
};

// How many bytes a read or write moved, or the error number when it failed.
struct Transfer {
  std::size_t count = 0;
  ErrorNumber error = ErrorNumber::None;  // None: count is valid
};

class FileServices {
 public:
  virtual ~FileServices() = default;

  // The current drive letter, upper case.
  virtual char currentDrive() = 0;
  // The current directory of a drive without drive and leading backslash: "" for the root,
  // "DIR\SUB" deeper; nothing when the drive does not exist.
  virtual std::optional<std::string> currentDirectory(char drive) = 0;

  // Opens an existing file of a resolved DOS path ("C:\DIR\SIGNAL.TXT") for reading.
  virtual OpenedFile openForReading(std::string_view path) = 0;
  // Opens a file for writing, created when missing. A disk file that exists stays as it was
  // until the handle is closed; the new bytes then replace it whole.
  virtual OpenedFile openForWriting(std::string_view path) = 0;
  // Whether the handle is a character device (such as NUL) rather than a disk file.
  virtual bool isDevice(FileHandle handle) = 0;

  // Reads up to bytes.size() bytes; a count of 0 is the end of the file.
  virtual Transfer read(FileHandle handle, std::span<std::uint8_t> bytes) = 0;
  // Writes the bytes; a count below bytes.size() is a short write.
  virtual Transfer write(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
  // Closes the handle; a writing one first puts its bytes in place of the file. Returns None or
  // the error number. The handle is freed either way; after a failure the old file is left as
  // it was.
  virtual ErrorNumber close(FileHandle handle) = 0;
  // Abandons a handle: a writing one drops its bytes and leaves the old file as it was.
  virtual void discard(FileHandle handle) = 0;
};

}  // namespace keldrav
