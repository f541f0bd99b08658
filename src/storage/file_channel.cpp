// SPDX-License-Identifier: GPL-2.0-or-later
// The file channel and the channels that are open.
#include "storage/file_channel.h"

#include <cassert>
#include <span>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "storage/dos_name.h"

namespace keldrav {

namespace {

// Carries bytes between a channel's buffer and the machine's file services, and keeps a list of
// the channels still open. openFile resolves a name, opens it and builds the channel, whose
// constructor enters it in the list; writeByte and readByte then share position_ as their place in
// the buffer. A channel leaves the list through close, which writes the rest and reports failures,
// or through release, which raises nothing and serves both fail and the destructor.
constexpr ErrorNumber kDiskFull = ErrorNumber::DiskFull;
constexpr ErrorNumber kDeviceError = ErrorNumber::DeviceIoError;

// The channels that are open, for closeAllFiles; their owners hold them.
std::vector<FileChannel*> openChannels;

struct ChannelSteps {
  Step open;
  Step transfer;
  Step close;
};

ChannelSteps stepsOf(FileMode mode) {
  if (mode == FileMode::Writing)
    return {Step::SaveOpen, Step::SaveWrite, Step::SaveClose};
  return {Step::LoadOpen, Step::LoadRead, Step::LoadClose};
}

}  // namespace

FileChannel::FileChannel(int number, FileMode mode, FileHandle handle, std::string path,
                         bool isDevice)
    : number_(number), mode_(mode), handle_(handle), path_(std::move(path)), isDevice_(isDevice) {
  openChannels.push_back(this);
}

FileChannel::~FileChannel() {
  if (open_)
    release();
}

void FileChannel::release() {
  // Cleared so that the destructor does not give up the same handle again.
  open_ = false;
  std::erase(openChannels, this);
  if (mode_ == FileMode::Writing) {
    machine().files().discard(handle_);
  } else {
    machine().files().close(handle_);
  }
}

// A failing channel is closed and freed before its error is raised; a writing one drops its
// bytes, so the file it would replace stays as it was.
void FileChannel::fail(ErrorNumber number, Step step) {
  release();
  raiseError(number, step);
}

void FileChannel::writeByte(std::uint8_t byte) {
  assert(open_ && mode_ == FileMode::Writing);
  // A disk buffer filled by the 512th byte waits here until the 513th comes, or until close
  // flushes it.
  if (position_ == capacity())
    flush(stepsOf(mode_).transfer);
  buffer_[position_++] = byte;
  if (isDevice_)
    flush(stepsOf(mode_).transfer);
}

void FileChannel::flush(Step step) {
  if (position_ == 0)
    return;
  const Transfer written =
      machine().files().write(handle_, std::span<const std::uint8_t>(buffer_.data(), position_));
  // A short count without an error code is a failure too; on a disk file it is reported as disk
  // full.
  if (written.error != ErrorNumber::None || written.count < position_) {
    if (isDevice_)
      fail(kDeviceError, step);
    fail(written.error != ErrorNumber::None ? written.error : kDiskFull, step);
  }
  position_ = 0;
}

std::optional<std::uint8_t> FileChannel::readByte() {
  assert(open_ && mode_ == FileMode::Reading);
  if (atEnd_)
    return std::nullopt;
  // Both are 0 in a new channel, so the first read fills the buffer by the same test as a used-up
  // one.
  if (position_ == count_) {
    const Transfer got =
        machine().files().read(handle_, std::span<std::uint8_t>(buffer_.data(), capacity()));
    if (got.error != ErrorNumber::None)
      fail(isDevice_ ? kDeviceError : got.error, stepsOf(mode_).transfer);
    position_ = 0;
    count_ = got.count;
    if (count_ == 0) {
      atEnd_ = true;
      return std::nullopt;
    }
  }
  const std::uint8_t byte = buffer_[position_++];
  if (byte == kEndOfFileMark && !isDevice_) {
    atEnd_ = true;
    return std::nullopt;
  }
  return byte;
}

void FileChannel::giveBack() {
  // A refill is followed at once by taking a byte, so one step back after a successful readByte
  // stays inside the buffer.
  assert(position_ > 0);
  --position_;
}

void FileChannel::close() {
  assert(open_);
  const Step step = stepsOf(mode_).close;
  // Flushed while the channel still counts as open, since a failure here goes through fail, which
  // discards the file.
  if (mode_ == FileMode::Writing)
    flush(step);
  open_ = false;
  std::erase(openChannels, this);
  const ErrorNumber error = machine().files().close(handle_);
  if (error != ErrorNumber::None)
    raiseError(isDevice_ ? kDeviceError : error, step);
}

std::unique_ptr<FileChannel> openFile(std::string_view name, FileMode mode, int number) {
  const Step step = stepsOf(mode).open;
  std::string path = resolveFileName(name, step);
  FileServices& files = machine().files();
  const OpenedFile opened =
      mode == FileMode::Writing ? files.openForWriting(path) : files.openForReading(path);
  if (opened.error != ErrorNumber::None)
    raiseError(opened.error, step);
  const bool isDevice = files.isDevice(opened.handle);
  return std::make_unique<FileChannel>(number, mode, opened.handle, std::move(path), isDevice);
}

void closeAllFiles() {
  // Closing erases the channel from the list, even when it fails, so the front is read afresh each
  // time instead of iterating.
  while (!openChannels.empty())
    openChannels.front()->close();
}

}  // namespace keldrav
