// SPDX-License-Identifier: GPL-2.0-or-later
// The file channel on recorded file services: the 512-byte buffer and the one byte of a
// device, Ctrl-Z, giving a byte back, closing, and every failure with its number and step.
#include "storage/file_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_machine.h"
#include "program_ending.h"

namespace keldrav {
namespace {

// File services with one file: the bytes it holds, the sizes of every read and write asked
// for, and failures to hand out.
class RecordedFiles final : public FileServices {
 public:
  char currentDrive() override { return 'C'; }
  // Only C: has a current directory here, its root. Another drive gives nothing, which is how
  // "x:signal.txt" comes to be refused with 68 further down.
  std::optional<std::string> currentDirectory(char drive) override {
    if (drive == 'C')
      return "";
    return std::nullopt;
  }
  OpenedFile openForReading(std::string_view path) override {
    // The path is noted before the outcome is known, so an open that fails leaves its trace too;
    // an empty list therefore means that no open was even tried.
    opened.emplace_back(path);
    return {FileHandle{7}, openError};
  }
  OpenedFile openForWriting(std::string_view path) override {
    opened.emplace_back(path);
    return {FileHandle{7}, openError};
  }
  bool isDevice(FileHandle) override { return device; }
  Transfer read(FileHandle, std::span<std::uint8_t> bytes) override {
    reads.push_back(bytes.size());
    if (readError != ErrorNumber::None)
      return {0, readError};
    // Hands out what is left, at most the size asked for, and 0 bytes once the data is used up.
    // readPosition must never pass data.size(), or the unsigned subtraction would wrap to a huge
    // count.
    const std::size_t count = std::min(bytes.size(), data.size() - readPosition);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(readPosition), count, bytes.begin());
    readPosition += count;
    return {count, ErrorNumber::None};
  }
  Transfer write(FileHandle, std::span<const std::uint8_t> bytes) override {
    writes.push_back(bytes.size());
    if (writeError != ErrorNumber::None)
      return {0, writeError};
    // One byte fewer than asked, still reported without an error: 511 of a full buffer, 0 of a
    // device's single byte. The channel has to notice the count by itself.
    const std::size_t count = shortWrite ? bytes.size() - 1 : bytes.size();
    data.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    return {count, ErrorNumber::None};
  }
  ErrorNumber close(FileHandle) override {
    // Counted even when closeError is set, so a failed close shows as one close.
    ++closes;
    return closeError;
  }
  void discard(FileHandle) override { ++discards; }

  std::string data;
  std::size_t readPosition = 0;
  bool device = false;
  ErrorNumber openError = ErrorNumber::None;
  ErrorNumber readError = ErrorNumber::None;
  ErrorNumber writeError = ErrorNumber::None;
  bool shortWrite = false;
  ErrorNumber closeError = ErrorNumber::None;
  std::vector<std::string> opened;
  std::vector<std::size_t> reads;
  std::vector<std::size_t> writes;
  int closes = 0;
  int discards = 0;
};

class FileChannelTest : public testing::Test {
 protected:
  // The machine keeps the address of files. Tests that start a case afresh assign a new
  // RecordedFiles to the same object, which leaves this pointer valid.
  FileChannelTest() { fake.fileServices = &files; }

  // Reads until the end of the data.
  static std::string readAll(FileChannel& channel) {
    std::string bytes;
    // The condition asks whether there is a byte, not whether it is nonzero, so a zero byte would
    // not end the loop.
    while (const std::optional<std::uint8_t> byte = channel.readByte()) {
      bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
  }

  FakeMachine fake;
  RecordedFiles files;
};

TEST_F(FileChannelTest, WritesADiskFile512BytesAtATimeAndADeviceByteByByte) {
  for (const bool device : {false, true}) {
    files = RecordedFiles();
    files.device = device;
    const std::unique_ptr<FileChannel> channel = openFile("out.txt", FileMode::Writing, 1);
    EXPECT_EQ(channel->path(), "C:\\OUT.TXT");
    EXPECT_EQ(channel->isDevice(), device);
    for (int index = 0; index < 1300; ++index) {
      channel->writeByte(static_cast<std::uint8_t>('a' + index % 26));
    }
    if (!device) {
      // 1300 bytes fill the buffer twice, 2 * 512 = 1024; the other 276 stay in memory until the
      // files are closed.
      EXPECT_EQ(files.writes, (std::vector<std::size_t>{512, 512}));
    }
    closeAllFiles();
    EXPECT_FALSE(channel->isOpen());
    EXPECT_EQ(files.data.size(), 1300u);
    // Looks across the seam between the first two blocks, where a byte lost or doubled by the
    // flush would show: 510 % 26 is 16, so byte 510 is 'q' and bytes 512 and 513 are 's' and 't'.
    EXPECT_EQ(files.data.substr(510, 4), "qrst");
    const std::vector<std::size_t> expected =
        device ? std::vector<std::size_t>(1300, 1) : std::vector<std::size_t>{512, 512, 276};
    EXPECT_EQ(files.writes, expected) << device;
    EXPECT_EQ(files.closes, 1);
    EXPECT_EQ(files.discards, 0);
  }
}

TEST_F(FileChannelTest, ReadsADiskFile512BytesAtATimeAndADeviceByteByByte) {
  for (const bool device : {false, true}) {
    files = RecordedFiles();
    files.device = device;
    files.data = std::string(1100, 'x');
    const std::unique_ptr<FileChannel> channel = openFile("in.txt", FileMode::Reading, 1);
    EXPECT_EQ(readAll(*channel), files.data);
    EXPECT_FALSE(channel->readByte());  // the end stays, without another read
    // Sizes asked for, not received: the disk reads bring 512, 512, 76 and then 0 bytes, and that
    // empty read marks the end. A device needs 1100 reads for its bytes and one more to find the
    // end.
    const std::vector<std::size_t> expected =
        device ? std::vector<std::size_t>(1101, 1) : std::vector<std::size_t>{512, 512, 512, 512};
    EXPECT_EQ(files.reads, expected) << device;
    closeAllFiles();
    EXPECT_EQ(files.closes, 1);
  }
}

TEST_F(FileChannelTest, CtrlZEndsTheDataOfADiskFileOnly) {
  // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
  // 'c' and 'd' are hex digits.
  files.data =
      "ab\x1A"
      "cd";
  const std::unique_ptr<FileChannel> disk = openFile("in.txt", FileMode::Reading, 1);
  EXPECT_EQ(readAll(*disk), "ab");
  EXPECT_FALSE(disk->readByte());
  closeAllFiles();

  // The disk channel's one read fetched all five bytes, beyond the Ctrl-Z as well, so the data is
  // rewound before the device reads it from the start.
  files.readPosition = 0;
  files.device = true;
  const std::unique_ptr<FileChannel> device = openFile("in.txt", FileMode::Reading, 1);
  EXPECT_EQ(readAll(*device), files.data);
  closeAllFiles();
}

TEST_F(FileChannelTest, AByteGivenBackIsReadAgainAcrossARefill) {
  // With 511 bytes in front, 'y' is the last byte of the first 512-byte block and 'z' the first of
  // the second.
  files.data = std::string(511, 'x') + "yz";
  const std::unique_ptr<FileChannel> channel = openFile("in.txt", FileMode::Reading, 1);
  for (int index = 0; index < 511; ++index)
    channel->readByte();
  EXPECT_EQ(channel->readByte(), 'y');
  // Given back with the buffer used up but not yet refilled: the next read must repeat 'y' rather
  // than fetch a new block.
  channel->giveBack();
  EXPECT_EQ(channel->readByte(), 'y');
  EXPECT_EQ(channel->readByte(), 'z');
  // Given back right after the refill, when 'z' is the only byte taken from the new block.
  channel->giveBack();
  EXPECT_EQ(channel->readByte(), 'z');
  EXPECT_FALSE(channel->readByte());
  closeAllFiles();
}

TEST_F(FileChannelTest, AChannelLeftOpenIsAbandonedWhenItsOwnerGoes) {
  // The owner is a temporary that dies at the end of this statement, while 'x' is still in the
  // buffer. A writing channel dropped this way is discarded: its byte is not written and no close
  // is made.
  openFile("out.txt", FileMode::Writing, 1)->writeByte('x');
  EXPECT_EQ(files.discards, 1);
  EXPECT_EQ(files.closes, 0);
  EXPECT_TRUE(files.writes.empty());
  // A reading channel has nothing to lose, so dropping it closes the file instead of discarding
  // it.
  openFile("in.txt", FileMode::Reading, 1).reset();
  EXPECT_EQ(files.closes, 1);
  closeAllFiles();  // nothing is left open
  EXPECT_EQ(files.closes, 1);
}

TEST_F(FileChannelTest, EachFailureHasItsNumberAndStepAndFreesTheChannelFirst) {
  enum class Failure { Open, Read, Write, ShortWrite, Close };
  struct Case {
    const char* what;
    FileMode mode;
    bool device;
    Failure failure;
    std::uint16_t given;  // the number the file services report
    int bytes;            // bytes written or read before the close
    // The number the program ends with. It differs from the given one where the channel decides: a
    // device failure of 75 becomes 57, and a short write, which brings no number, becomes 61 on
    // disk and 57 on a device.
    std::uint16_t status;
    Step step;
  };
  // The byte count picks the step for a disk file. 600 bytes overflow the buffer, so the write
  // fails while saving; 30 wait for the close. Exactly 512 also fail at the close, since a full
  // buffer is written only when another byte arrives.
  const Case cases[] = {
      {"open for writing", FileMode::Writing, false, Failure::Open, 76, 0, 76, Step::SaveOpen},
      {"open for reading", FileMode::Reading, false, Failure::Open, 53, 0, 53, Step::LoadOpen},
      {"disk write", FileMode::Writing, false, Failure::Write, 70, 600, 70, Step::SaveWrite},
      {"disk write at close", FileMode::Writing, false, Failure::Write, 75, 30, 75,
       Step::SaveClose},
      {"short disk write", FileMode::Writing, false, Failure::ShortWrite, 0, 600, 61,
       Step::SaveWrite},
      {"short disk write at close", FileMode::Writing, false, Failure::ShortWrite, 0, 512, 61,
       Step::SaveClose},
      {"device write", FileMode::Writing, true, Failure::Write, 75, 1, 57, Step::SaveWrite},
      {"short device write", FileMode::Writing, true, Failure::ShortWrite, 0, 1, 57,
       Step::SaveWrite},
      {"commit", FileMode::Writing, false, Failure::Close, 61, 30, 61, Step::SaveClose},
      {"disk read", FileMode::Reading, false, Failure::Read, 70, 1, 70, Step::LoadRead},
      {"device read", FileMode::Reading, true, Failure::Read, 75, 1, 57, Step::LoadRead},
  };
  for (const Case& test : cases) {
    files = RecordedFiles();
    files.data = std::string(100, '5');
    files.device = test.device;
    fake.stdoutText.clear();
    switch (test.failure) {
      case Failure::Open:
        files.openError = static_cast<ErrorNumber>(test.given);
        break;
      case Failure::Read:
        files.readError = static_cast<ErrorNumber>(test.given);
        break;
      case Failure::Write:
        files.writeError = static_cast<ErrorNumber>(test.given);
        break;
      case Failure::ShortWrite:
        files.shortWrite = true;
        break;
      case Failure::Close:
        files.closeError = static_cast<ErrorNumber>(test.given);
        break;
    }
    // The channel lives inside the call, so by the time the counts are checked it has been
    // destroyed as well, and a second close or discard from its destructor would be counted.
    const auto error = errorRaisedBy([&] {
      const std::unique_ptr<FileChannel> channel = openFile("signal.txt", test.mode, 1);
      for (int index = 0; index < test.bytes; ++index) {
        if (test.mode == FileMode::Writing) {
          channel->writeByte('1');
        } else {
          channel->readByte();
        }
      }
      // Closing belongs inside the call: the errors with Step::SaveClose are raised here.
      closeAllFiles();
    });
    // A call that raised nothing gives an empty optional, which equals no error, so a missing
    // failure fails the check too.
    EXPECT_EQ(error, (RunTimeError{static_cast<ErrorNumber>(test.status), test.step})) << test.what;
    if (test.failure != Failure::Open) {
      // A file whose writing failed is discarded and never closed. A failed commit has already
      // used its one close, and a reading channel is closed even after a failed read.
      const bool abandoned = test.mode == FileMode::Writing && test.failure != Failure::Close;
      EXPECT_EQ(files.discards, abandoned ? 1 : 0) << test.what;
      EXPECT_EQ(files.closes, abandoned ? 0 : 1) << test.what;
    }
  }
}

TEST_F(FileChannelTest, ARefusedNameEndsTheProgramBeforeAnythingIsOpened) {
  struct Case {
    const char* name;
    FileMode mode;
    std::uint16_t status;
    Step step;
  };
  // The step follows from the mode alone, SaveOpen for writing and LoadOpen for reading, whatever
  // is wrong with the name.
  const Case cases[] = {
      {"", FileMode::Writing, 52, Step::SaveOpen},
      {"", FileMode::Reading, 52, Step::LoadOpen},
      {"LpT1:", FileMode::Writing, 68, Step::SaveOpen},
      {"scrn:", FileMode::Reading, 68, Step::LoadOpen},
      {"a*.txt", FileMode::Writing, 64, Step::SaveOpen},
      {"a+b", FileMode::Reading, 64, Step::LoadOpen},
      {"x:signal.txt", FileMode::Reading, 68, Step::LoadOpen},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(errorRaisedBy([&] { (void)openFile(test.name, test.mode, 1); }),
              (RunTimeError{static_cast<ErrorNumber>(test.status), test.step}))
        << test.name;
  }
  // The list is not cleared between cases, so this one check covers the whole table.
  EXPECT_TRUE(files.opened.empty());
}

}  // namespace
}  // namespace keldrav
