// SPDX-License-Identifier: GPL-2.0-or-later
// The save and load steps on a real drive C: in a temporary directory: the file they make and
// read, the load screen's notice, and the failures that end the program.
#include "storage/save_load_screens.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake_machine.h"
#include "host/drive/temporary_drive.h"
#include "program_ending.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

class SaveLoadTest : public testing::Test {
 protected:
  // A subclass can pass its own write function to make the disk fail; plain tests pass none.
  explicit SaveLoadTest(DosDrive::WriteFunction write = nullptr) : c(std::move(write)) {
    fake.fileServices = c.drive.get();
  }

  // Queues the name and the carriage return that ends it. Call it before the step, which takes its
  // answer from these waiting keys.
  void type(const std::string& name) {
    fake.pressText(name);
    fake.pressCharacter(13, 0x1C);
  }

  // The number of the error the step raises, or -1 when it returns.
  int statusOf(void (*step)(SampleBuffer&, std::string&), SampleBuffer& buffer) {
    const auto error = errorRaisedBy([&] { step(buffer, fileName); });
    // -1 lets a table expect success in the same column as the error numbers.
    return error ? static_cast<int>(error->number) : -1;
  }

  FakeMachine fake;
  TemporaryDrive c;
  std::string fileName;
};

TEST_F(SaveLoadTest, SavesUnderTheResolvedNameAndLoadsTheSamplesBack) {
  SampleBuffer saved;
  // Neighbouring samples differ, so a shift by one would show. The ends of the saved stretch are
  // 21 * 3 - 400 = -337 and 319 * 3 - 400 = 557.
  for (int index = 0; index < SampleBuffer::kSize; ++index) {
    saved[index] = static_cast<float>(index * 3 - 400);
  }
  type("signal.txt");
  saveSignal(saved, fileName);
  // The name is kept as typed; only the file on the drive has the resolved upper-case form.
  EXPECT_EQ(fileName, "signal.txt");
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
  const std::string bytes = c.get("SIGNAL.TXT");
  EXPECT_EQ(bytes.substr(0, 12), "-337 ,-334 ,");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), " 557 ,");

  SampleBuffer loaded;
  type("Signal.Txt");
  loadSignal(loaded, fileName);
  for (int index = 21; index <= 319; ++index)
    EXPECT_EQ(loaded[index], saved[index]) << index;
  // Samples 20 and 320 were saved from a buffer holding -340 and 560 there, so zeros show that
  // neither is part of the file.
  EXPECT_EQ(loaded[20], 0);
  EXPECT_EQ(loaded[320], 0);
  const VideoState screen = copyVideoState();
  EXPECT_EQ(textRow(screen, 5).substr(0, 28), "nombre del archivo          ");
  EXPECT_EQ(textRow(screen, 6).substr(0, 13), "? Signal.Txt ");
  EXPECT_EQ(textRow(screen, 7).substr(0, 20), "Leyendo: Signal.Txt ");
  EXPECT_EQ(screen.cursorRow, 8);
}

TEST_F(SaveLoadTest, SavingOverALongerFileLeavesExactlyTheNewBytes) {
  // The new file takes only 299 * 4 = 1196 bytes, so any rest of the old 5000 would be seen.
  c.put("SIGNAL.TXT", std::string(5000, '9'));
  type("signal.txt");
  SampleBuffer zeros;
  saveSignal(zeros, fileName);
  EXPECT_EQ(c.get("SIGNAL.TXT"), repeated(" 0 ,", 299));
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
}

TEST_F(SaveLoadTest, ANameOfTwelveLettersIsCutToEightAndThree) {
  type("abcdefghijkl");
  SampleBuffer buffer;
  saveSignal(buffer, fileName);
  EXPECT_EQ(c.entries(), std::vector<std::string>{"ABCDEFGH.IJK"});
}

TEST_F(SaveLoadTest, RefusedNamesAndFilesEndTheProgramWithTheirNumbers) {
  std::filesystem::create_directory(c.path("DIR"));
  struct Case {
    bool saving;
    const char* name;
    int status;
  };
  // NUL depends on the direction: saving to it succeeds and leaves no file, loading from it ends
  // with 62. The name "dir" meets the directory made above.
  const Case cases[] = {
      {true, "", 52},          {false, "", 52},        {true, "lpt1:", 68},  {false, "Scrn:", 68},
      {true, "a*.txt", 64},    {true, "a+b", 64},      {true, "dir", 75},    {true, "nodir\\x", 76},
      {false, "nodir\\x", 76}, {false, "missing", 53}, {true, "con", 68},    {false, "NUL", 62},
      {true, "NUL", -1},       {true, "e:signal", 68}, {false, "..\\x", 64},
  };
  for (const Case& test : cases) {
    type(test.name);
    SampleBuffer buffer;
    EXPECT_EQ(statusOf(test.saving ? saveSignal : loadSignal, buffer), test.status)
        << test.name << (test.saving ? " saving" : " loading");
  }
  // Neither the refusals nor the save to NUL left a file behind.
  EXPECT_EQ(c.entries(), std::vector<std::string>{"DIR"});
}

TEST_F(SaveLoadTest, CtrlZAfterTheHundredthItemEndsTheDataThere) {
  // 100 items and 199 more make the full 299, so the load would succeed if Ctrl-Z were passed
  // over.
  c.put("SIGNAL.TXT", repeated(" 5 ,", 100) + "\x1A" + repeated(" 6 ,", 199));
  type("signal.txt");
  SampleBuffer buffer;
  buffer[121] = 42;
  EXPECT_EQ(errorRaisedBy([&] { loadSignal(buffer, fileName); }),
            (RunTimeError{ErrorNumber::InputPastEndOfFile, Step::LoadRead}));
  EXPECT_EQ(buffer[21], 5);
  EXPECT_EQ(buffer[120], 5);
  // Item 100 goes to sample 21 + 99 = 120; the next sample keeps its earlier value because the
  // load ends before storing it.
  EXPECT_EQ(buffer[121], 42);
}

// A disk that fills up after its first 512 bytes.
class FullDiskTest : public SaveLoadTest {
 protected:
  // The function uses writes, which is initialised only after the base class, so it must not be
  // called while the base is being built.
  FullDiskTest()
      : SaveLoadTest([this](int fd, const void* data, std::size_t size) -> ssize_t {
          if (writes++ == 0)
            return ::write(fd, data, size);
          // Fails the way the system call does, with -1 and the reason in errno.
          errno = ENOSPC;
          return -1;
        }) {}
  int writes = 0;
};

TEST_F(FullDiskTest, AFullDiskIsDiskFullAndTheOldFileStaysWhole) {
  c.put("SIGNAL.TXT", "the old signal");
  type("signal.txt");
  SampleBuffer buffer;
  EXPECT_EQ(errorRaisedBy([&] { saveSignal(buffer, fileName); }),
            (RunTimeError{ErrorNumber::DiskFull, Step::SaveWrite}));
  // The zero signal has 1196 bytes: the first 512 go through, the second block fails while saving,
  // and nothing is written after that.
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(c.get("SIGNAL.TXT"), "the old signal");
  // No partly written file remains beside the old one.
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
}

}  // namespace
}  // namespace keldrav
