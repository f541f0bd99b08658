// SPDX-License-Identifier: GPL-2.0-or-later
// The file channel: a file opened by name, its 512-byte buffer, reading and writing a byte at
// a time, and closing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_time_error.h"
#include "pc/file_services.h"
#include "storage/byte_stream.h"

namespace keldrav {

enum class FileMode : std::uint8_t { Reading, Writing };

// One open file. Its owner keeps it while it is used; closeAllFiles closes it. A channel that
// is destroyed still open (the program ending while it is used) is abandoned: a reading one is
// closed, a writing one drops its bytes, so the file it would replace stays as it was.
class FileChannel final : public ByteSink, public ByteSource {
 public:
  static constexpr std::size_t kBufferSize = 512;

  FileChannel(int number, FileMode mode, FileHandle handle, std::string path, bool isDevice);
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  int number() const { return number_; }
  FileMode mode() const { return mode_; }
  const std::string& path() const { return path_; }  // the resolved DOS path
  bool isDevice() const { return isDevice_; }
  bool isOpen() const { return open_; }

  // Writing: the buffer goes to the file when it is full; a device gets every byte at once.
  void writeByte(std::uint8_t byte) override;
  // Reading: nothing at the end of the file or at a Ctrl-Z (0x1A) of a disk file.
  std::optional<std::uint8_t> readByte() override;
  void giveBack() override;

  // Writes what the buffer still holds and closes the file; a failure ends the program.
  void close();

 private:
  std::size_t capacity() const { return isDevice_ ? 1 : kBufferSize; }
  void flush(Step step);
  void release();  // closes without raising anything: reading closed, writing abandoned
  [[noreturn]] void fail(ErrorNumber number, Step step);

  int number_;
  FileMode mode_;
  FileHandle handle_;
  std::string path_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t position_ = 0;  // the next byte in the buffer
  std::size_t count_ = 0;     // reading: the valid bytes in the buffer
  bool atEnd_ = false;        // reading: the end of the data has been met
  bool isDevice_;             // a character device: the buffer holds a single byte
  bool open_ = true;
};

// Resolves the name and opens the file; a refused name or file ends the program. Writing
// channels belong to the save step and reading channels to the load step, whose locations
// their failures report.
[[nodiscard]] std::unique_ptr<FileChannel> openFile(std::string_view name, FileMode mode,
                                                    int number);

// Closes every open channel, writing what a writing channel still holds; a failure ends the
// program at the channel's close step.
void closeAllFiles();

}  // namespace keldrav
