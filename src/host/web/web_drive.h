// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: of the page: the host's DOS drive on the directory where the page keeps it; each file
// a save has put in place is written to the browser's storage, that file's entry alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "host/drive/dos_drive.h"

namespace keldrav {

class WebDrive final : public FileServices {
 public:
  // directory: the host directory of the drive; persists: it is kept in the browser's storage.
  WebDrive(DosDrive& drive, std::string directory, bool persists)
      : drive_(drive), directory_(std::move(directory)), persists_(persists) {}

  char currentDrive() override { return drive_.currentDrive(); }
  std::optional<std::string> currentDirectory(char drive) override {
    return drive_.currentDirectory(drive);
  }
  OpenedFile openForReading(std::string_view path) override;
  OpenedFile openForWriting(std::string_view path) override;
  bool isDevice(FileHandle handle) override { return drive_.isDevice(handle); }
  Transfer read(FileHandle handle, std::span<std::uint8_t> bytes) override {
    return drive_.read(handle, bytes);
  }
  Transfer write(FileHandle handle, std::span<const std::uint8_t> bytes) override {
    return drive_.write(handle, bytes);
  }
  ErrorNumber close(FileHandle handle) override;
  void discard(FileHandle handle) override;

 private:
  // The page fills the drive from the browser's storage while the program starts: the first
  // file opened waits until it has.
  void waitUntilFilled();

  DosDrive& drive_;
  std::string directory_;
  bool persists_;
  bool filled_ = false;
  std::map<std::uint32_t, std::string> writing_;  // each save's host path, by its handle
};

}  // namespace keldrav
