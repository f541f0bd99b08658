// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: on a host directory: names found ignoring case and made in upper case, the DOS
// devices, the error numbers of refusals, and saves that keep the old file until the new one
// is complete.
#include "host/drive/dos_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/drive/temporary_drive.h"

namespace keldrav {
namespace {

// Exercises a DOS-style drive C: kept in a host directory: files are opened, read, written and
// closed through DosDrive, and the directory is then inspected from outside. Opening gives a
// handle and an error number; a handle ends either in close, which puts a save in its place, or in
// discard, which drops it. readThrough and saveThrough run the whole sequence for tests that need
// just the outcome, while others keep a handle open to look at the state in between. The view made
// here points into the string's own storage, so the string must outlive the call that uses it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The whole content of a file read through the drive, or the error of opening it.
struct ReadBack {
  std::string bytes;
  // This holds a refusal at opening only; an error while reading or closing fails the running test
  // in readThrough instead.
  ErrorNumber error = ErrorNumber::None;
};

// A refused opening goes back to the caller, who may expect it, and leaves no handle to close.
ReadBack readThrough(DosDrive& drive, std::string_view path) {
  const OpenedFile opened = drive.openForReading(path);
  if (opened.error != ErrorNumber::None)
    return {{}, opened.error};
  ReadBack result;
  // The small buffer tests the edges of reading: "lower" leaves it partly filled, while "upper a"
  // fills its seven bytes exactly and needs a second read, of count 0, to find the end.
  std::array<std::uint8_t, 7> chunk{};
  for (;;) {
    const Transfer got = drive.read(opened.handle, chunk);
    EXPECT_EQ(got.error, ErrorNumber::None);
    if (got.count == 0)
      break;
    // Only the bytes just read are added, since the rest of the buffer may still hold those of an
    // earlier read.
    result.bytes.append(reinterpret_cast<const char*>(chunk.data()), got.count);
  }
  EXPECT_EQ(drive.close(opened.handle), ErrorNumber::None);
  return result;
}

// Writes everything in one call and returns the first error met. The result of close is returned
// as well, because the new file takes its place only there.
ErrorNumber saveThrough(DosDrive& drive, std::string_view path, const std::string& bytes) {
  const OpenedFile opened = drive.openForWriting(path);
  if (opened.error != ErrorNumber::None)
    return opened.error;
  const Transfer wrote = drive.write(opened.handle, bytesOf(bytes));
  // A write that took fewer bytes without an error is a failure too and is told as DiskFull.
  // Discarding the handle keeps a partial text from replacing the old file.
  if (wrote.error != ErrorNumber::None || wrote.count != bytes.size()) {
    drive.discard(opened.handle);
    return wrote.error != ErrorNumber::None ? wrote.error : ErrorNumber::DiskFull;
  }
  return drive.close(opened.handle);
}

TEST(DosDriveTest, FindsEntriesIgnoringCaseAndMakesNewOnesInUpperCase) {
  TemporaryDrive c;
  c.put("signal.txt", "lower");
  std::filesystem::create_directories(c.path("Data/Sub"));
  c.put("Data/Sub/file.Txt", "deep");
  // These pairs differ in case alone, so the test needs a host file system that keeps such names
  // apart.
  c.put("a.txt", "lower a");
  c.put("A.TXT", "upper a");
  c.put("b.txt", "lower b");
  c.put("B.txt", "mixed b");
  // The literal is split because a hex escape takes in every hex digit that follows: the "a" of
  // "al.txt" would otherwise become part of \xB1.
  c.put(
      "se\xC3\xB1"
      "al.txt",
      "utf-8");
  EXPECT_EQ(readThrough(*c.drive, "C:\\SIGNAL.TXT").bytes, "lower");
  EXPECT_EQ(readThrough(*c.drive, "C:\\DATA\\SUB\\FILE.TXT").bytes, "deep");
  EXPECT_EQ(readThrough(*c.drive, "C:\\A.TXT").bytes, "upper a");  // the exact spelling first
  // Neither b.txt nor B.txt is an exact match, and "B" (0x42) comes before "b" (0x62), so B.txt is
  // the one found.
  EXPECT_EQ(readThrough(*c.drive, "C:\\B.TXT").bytes, "mixed b");  // else the first by bytes
  // The drive's names are in a DOS code page, where 0xA4 is the letter that the host name spells
  // in UTF-8 as 0xC3 0xB1.
  EXPECT_EQ(readThrough(*c.drive,
                        "C:\\SE\xA4"
                        "AL.TXT")
                .bytes,
            "utf-8");

  // Saving to an existing entry keeps its host spelling, so signal.txt gets the new text and no
  // SIGNAL.TXT appears beside it.
  EXPECT_EQ(saveThrough(*c.drive, "C:\\SIGNAL.TXT", "new"), ErrorNumber::None);
  EXPECT_EQ(c.get("signal.txt"), "new");
  EXPECT_EQ(saveThrough(*c.drive, "C:\\DATA\\SUB\\NEW.TXT", "made"), ErrorNumber::None);
  EXPECT_EQ(c.get("Data/Sub/NEW.TXT"), "made");
  // The conversion also runs the other way for a new name: 0x80 and 0x81 are written to the host
  // as the two-byte UTF-8 letters expected below.
  EXPECT_EQ(saveThrough(*c.drive, "C:\\\x80\x81.TXT", "code page"), ErrorNumber::None);
  EXPECT_EQ(c.get("\xC3\x87\xC3\xBC.TXT"), "code page");
  // The names are in byte order: upper case, lower case, then the name that begins with 0xC3. The
  // full list also shows that the saves left no working files behind.
  EXPECT_EQ(c.entries(), (std::vector<std::string>{"A.TXT", "B.txt", "Data", "a.txt", "b.txt",
                                                   "se\xC3\xB1"
                                                   "al.txt",
                                                   "signal.txt", "\xC3\x87\xC3\xBC.TXT"}));
}

TEST(DosDriveTest, NulSwallowsWritesAndEndsReadsAndOtherDevicesAreUnavailable) {
  TemporaryDrive c;
  std::filesystem::create_directory(c.path("DIR"));
  // NUL is the device in either case, with an extension, and inside an existing directory.
  for (const char* path : {"C:\\NUL", "C:\\NUL.TXT", "C:\\DIR\\nul"}) {
    const OpenedFile written = c.drive->openForWriting(path);
    ASSERT_EQ(written.error, ErrorNumber::None) << path;
    EXPECT_TRUE(c.drive->isDevice(written.handle));
    const Transfer wrote = c.drive->write(written.handle, bytesOf("swallowed"));
    // All nine bytes of "swallowed" are reported as written although none can be read back.
    EXPECT_EQ(wrote.count, 9u);
    EXPECT_EQ(c.drive->close(written.handle), ErrorNumber::None);
    const ReadBack read = readThrough(*c.drive, path);
    EXPECT_EQ(read.error, ErrorNumber::None);
    EXPECT_EQ(read.bytes, "");
  }
  // The last path holds no device name: a drive letter other than C: is refused with the same
  // error.
  for (const char* path : {"C:\\CON", "C:\\PRN", "C:\\AUX.TXT", "C:\\COM1", "C:\\COM4", "C:\\LPT1",
                           "C:\\LPT3", "C:\\CLOCK$", "C:\\DIR\\lpt2.x", "D:\\X"}) {
    EXPECT_EQ(c.drive->openForWriting(path).error, ErrorNumber::DeviceUnavailable) << path;
    EXPECT_EQ(c.drive->openForReading(path).error, ErrorNumber::DeviceUnavailable) << path;
  }
  // None of the device paths, opened for writing or reading, may have made a host file.
  EXPECT_EQ(c.entries(), std::vector<std::string>{"DIR"});
  c.put("FILE.TXT", "x");
  const OpenedFile file = c.drive->openForReading("C:\\FILE.TXT");
  EXPECT_FALSE(c.drive->isDevice(file.handle));
  c.drive->discard(file.handle);
}

// Root ignores file permissions; there the check runs in a child process as user nobody.
int withoutPrivileges(const std::function<int()>& check) {
  // The result of the check travels as an exit status, so it must lie between 0 and 255.
  if (::geteuid() != 0)
    return check();
  const pid_t child = ::fork();
  // The child leaves through _exit, so it does not run the test program's exit handlers or go on
  // with the remaining tests. Status 255 means that it could not change user.
  if (child == 0) {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(255);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status; -1 matches no expected error number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosDriveTest, RefusalsAtOpeningHaveTheirErrorNumbers) {
  TemporaryDrive c;
  ::chmod(c.dir.c_str(), 0777);
  // The modes are set explicitly because the umask may have removed bits at creation, and under
  // root the checks run as a user who does not own these files.
  c.put("FILE.TXT", "file");
  ::chmod(c.path("FILE.TXT").c_str(), 0666);
  c.put("READONLY.TXT", "read only");
  ::chmod(c.path("READONLY.TXT").c_str(), 0444);
  c.put("SECRET.TXT", "secret");
  ::chmod(c.path("SECRET.TXT").c_str(), 0000);
  std::filesystem::create_directory(c.path("DIR"));
  std::filesystem::create_directory(c.path("LOCKED"));
  // The file goes in before its directory loses write permission, as an ordinary user could not
  // add it afterwards.
  c.put("LOCKED/OPEN.TXT", "open");
  ::chmod(c.path("LOCKED/OPEN.TXT").c_str(), 0666);
  ::chmod(c.path("LOCKED").c_str(), 0555);
  std::filesystem::create_symlink("LOOP.TXT", c.path("LOOP.TXT"));  // a link to itself

  struct Case {
    bool writing;
    const char* path;
    // The expected ErrorNumber as an integer, with 0 for success. A missing file in an existing
    // directory gives 53, a missing directory on the way gives 76, and so does FILE.TXT\X, where a
    // file stands in a directory's place. NODIR\NUL gives 76 too, so the directory is checked even
    // for a device. Refused access gives 75.
    int error;
  };
  const Case cases[] = {
      {true, "C:\\READONLY.TXT", 75},
      {true, "C:\\DIR", 75},
      {true, "C:\\", 75},
      {true, "C:\\NODIR\\X.TXT", 76},
      {true, "C:\\FILE.TXT\\X", 76},
      {true, "C:\\NODIR\\NUL", 76},
      {true, "C:\\LOCKED\\NEW.TXT", 75},
      // Replacing a file needs its directory writable too.
      {true, "C:\\LOCKED\\OPEN.TXT", 75},
      {true, "C:\\LOOP.TXT", 75},
      {false, "C:\\SECRET.TXT", 75},
      {false, "C:\\DIR", 75},
      {false, "C:\\MISSING.TXT", 53},
      {false, "C:\\NODIR\\X.TXT", 76},
      {false, "C:\\FILE.TXT\\X", 76},
      {false, "C:\\READONLY.TXT", 0},
      {true, "C:\\FILE.TXT", 0},
  };
  for (const Case& test : cases) {
    const int error = withoutPrivileges([&c, &test] {
      const OpenedFile opened =
          test.writing ? c.drive->openForWriting(test.path) : c.drive->openForReading(test.path);
      // Discarding instead of closing matters for the row that may write FILE.TXT: a close would
      // put an empty file in its place, and the contents are checked after the loop.
      if (opened.error == ErrorNumber::None)
        c.drive->discard(opened.handle);
      return static_cast<int>(opened.error);
    });
    EXPECT_EQ(error, test.error) << test.path << (test.writing ? " writing" : " reading");
  }
  EXPECT_EQ(c.get("READONLY.TXT"), "read only");
  EXPECT_EQ(c.get("FILE.TXT"), "file");
  ::chmod(c.path("LOCKED").c_str(), 0755);
  EXPECT_EQ(c.get("LOCKED/OPEN.TXT"), "open");
  EXPECT_EQ(c.entries(), (std::vector<std::string>{"DIR", "FILE.TXT", "LOCKED", "LOOP.TXT",
                                                   "READONLY.TXT", "SECRET.TXT"}));
}

// Drive C:'s own directory removed during the run, whether the drive names it by its path or
// is the current directory ("."): the path is not found, loading and saving alike.
TEST(DosDriveTest, ARemovedDirectoryOfDriveCIsPathNotFound) {
  // The working directory belongs to the whole process and is changed in the second round. It is
  // noted beforehand, as it could not be asked for once the directory is gone.
  const std::filesystem::path before = std::filesystem::current_path();
  for (const bool current : {false, true}) {
    SCOPED_TRACE(current ? "the current directory" : "named by its path");
    // mkdtemp writes the final name over the six X characters, so it needs a string it may modify.
    std::string pattern = (std::filesystem::temp_directory_path() / "keldrav-gone-XXXXXX");
    const std::string dir = ::mkdtemp(pattern.data());
    if (current)
      std::filesystem::current_path(dir);
    // The drive is made while the directory still exists; the removal comes afterwards, as it
    // would during a run.
    DosDrive drive(current ? "." : dir);
    std::filesystem::remove(dir);
    EXPECT_EQ(readThrough(drive, "C:\\SIGNAL.TXT").error, ErrorNumber::PathNotFound);
    EXPECT_EQ(saveThrough(drive, "C:\\SIGNAL.TXT", "1 ,"), ErrorNumber::PathNotFound);
    std::filesystem::current_path(before);
  }
}

// A file past 4 GiB (sparse here) is found, read and replaced as any other, on a 32-bit system
// too.
TEST(DosDriveTest, AFileOfMoreThanFourGigabytesIsReadAndReplaced) {
  TemporaryDrive c;
  c.put("BIG.TXT", "7 ,");
  // Five times 2^30 is 5368709120, more than 32 bits can hold, so the shift is done in uintmax_t.
  // The added part reads as zero bytes.
  std::filesystem::resize_file(c.path("BIG.TXT"), std::uintmax_t{5} << 30);
  const OpenedFile file = c.drive->openForReading("C:\\BIG.TXT");
  ASSERT_EQ(file.error, ErrorNumber::None);
  std::array<std::uint8_t, 4> head{};
  const Transfer got = c.drive->read(file.handle, head);
  EXPECT_EQ(got.error, ErrorNumber::None);
  // The expected text is given its length of 4, because the zero byte at its end, the first of the
  // added part, would otherwise not be counted.
  EXPECT_EQ(std::string(head.begin(), head.begin() + got.count), std::string("7 ,\0", 4));
  EXPECT_EQ(c.drive->close(file.handle), ErrorNumber::None);
  EXPECT_EQ(saveThrough(*c.drive, "C:\\BIG.TXT", "8 ,"), ErrorNumber::None);
  // Getting three bytes and then the end shows that nothing of the old length remains.
  EXPECT_EQ(readThrough(*c.drive, "C:\\BIG.TXT").bytes, "8 ,");
}

TEST(DosDriveTest, AFileNobodyMayWriteIsReadOnlyEvenForTheSuperuser) {
  TemporaryDrive c;
  c.put("READONLY.TXT", "read only");
  ::chmod(c.path("READONLY.TXT").c_str(), 0444);
  // The check runs without a change of user. For root the system would allow the write, so the
  // refusal must come from the file's mode itself.
  EXPECT_EQ(c.drive->openForWriting("C:\\READONLY.TXT").error, ErrorNumber::PathFileAccessError);
  EXPECT_EQ(c.get("READONLY.TXT"), "read only");
}

TEST(DosDriveTest, ASaveReplacesTheOldFileOnlyWhenItIsClosed) {
  TemporaryDrive c;
  // The old text is much longer than the new one, so leftovers of it would show after the save.
  c.put("SIGNAL.TXT", std::string(5000, 'o'));
  ::chmod(c.path("SIGNAL.TXT").c_str(), 0640);
  const OpenedFile opened = c.drive->openForWriting("C:\\SIGNAL.TXT");
  ASSERT_EQ(opened.error, ErrorNumber::None);
  EXPECT_EQ(c.drive->write(opened.handle, bytesOf("new")).count, 3u);
  // The write has been accepted, yet the name still leads to the complete old text.
  EXPECT_EQ(c.get("SIGNAL.TXT"), std::string(5000, 'o'));
  // The new bytes are in a file with no name until the close: a killed save leaves nothing.
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
  EXPECT_EQ(c.drive->close(opened.handle), ErrorNumber::None);
  EXPECT_EQ(c.get("SIGNAL.TXT"), "new");  // exactly the new length
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
  struct stat status {};
  ::stat(c.path("SIGNAL.TXT").c_str(), &status);
  // The replacement is another file, so the old permissions have to be carried over to it. The
  // mask 07777 leaves out the bits that tell the file type.
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  // umask can be read only by setting it, so it is set to 0 for a moment and put back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(saveThrough(*c.drive, "C:\\NEW.TXT", "x"), ErrorNumber::None);
  ::stat(c.path("NEW.TXT").c_str(), &status);
  // A new file has no earlier mode to keep and gets the usual one: with a umask of 022, 0666
  // becomes 0644.
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);

  // A link is saved through to the file it points at, and stays a link.
  c.put("real.txt", "old real");
  std::filesystem::create_symlink("real.txt", c.path("LINK.TXT"));
  // Replacing the name LINK.TXT itself would turn the link into a plain file and leave real.txt
  // with its old text.
  EXPECT_EQ(saveThrough(*c.drive, "C:\\LINK.TXT", "through"), ErrorNumber::None);
  EXPECT_EQ(c.get("real.txt"), "through");
  EXPECT_TRUE(std::filesystem::is_symlink(c.path("LINK.TXT")));
}

TEST(DosDriveTest, ASaveRemovesWhatKilledSavesLeftButNotAnotherSavesFile) {
  TemporaryDrive c;
  c.put("SIGNAL.TXT", "old");
  // Four neighbours test what may be removed. Only this one carries the saved file's name, has a
  // six-character ending like the others' and is not locked; "mine" has four characters and must
  // stay.
  c.put(".SIGNAL.TXT.keldrav-dead01", "left by a killed save");
  c.put(".SIGNAL.TXT.keldrav-alive1", "being saved by another run");
  c.put(".OTHER.TXT.keldrav-dead02", "another file's");
  c.put(".SIGNAL.TXT.keldrav-mine", "not a name of ours");
  // The other run holds its file's lock, as every save does until its rename.
  const int other = ::open(c.path(".SIGNAL.TXT.keldrav-alive1").c_str(), O_RDONLY | O_CLOEXEC);
  // A flock lock belongs to the opening of the file, not to the process, so this descriptor blocks
  // the drive just as another program's would.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(saveThrough(*c.drive, "C:\\SIGNAL.TXT", "new"), ErrorNumber::None);
  ::close(other);
  EXPECT_EQ(c.entries(),
            (std::vector<std::string>{".OTHER.TXT.keldrav-dead02", ".SIGNAL.TXT.keldrav-alive1",
                                      ".SIGNAL.TXT.keldrav-mine", "SIGNAL.TXT"}));
  EXPECT_EQ(c.get("SIGNAL.TXT"), "new");
}

// With no free handle, a load finds no file; a save has too many files open.
TEST(DosDriveTest, NoFreeHandleIsFileNotFoundLoadingAndTooManyFilesSaving) {
  TemporaryDrive c;
  c.put("SIGNAL.TXT", "old");
  // The body runs in a child process, so using up the descriptors does not disturb the test
  // program. It opens /dev/null until that fails, tries a load and a save, and reports through
  // exit status 0 that both errors were the expected ones.
  EXPECT_EXIT(
      {
        std::vector<int> held;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
          held.push_back(fd);
        const OpenedFile load = c.drive->openForReading("C:\\SIGNAL.TXT");
        const OpenedFile save = c.drive->openForWriting("C:\\SIGNAL.TXT");
        ::_exit(load.error == ErrorNumber::FileNotFound && save.error == ErrorNumber::TooManyFiles
                    ? 0
                    : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(DosDriveTest, ASavedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  TemporaryDrive c;
  c.put("SIGNAL.TXT", "theirs");
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown(c.path("SIGNAL.TXT").c_str(), kNobody, kNobody), 0);
  ::chmod(c.path("SIGNAL.TXT").c_str(), 0600);
  // The save runs as root and puts a new file in place, which would belong to root if owner and
  // group were not carried over.
  EXPECT_EQ(saveThrough(*c.drive, "C:\\SIGNAL.TXT", "new"), ErrorNumber::None);
  struct stat status {};
  ASSERT_EQ(::stat(c.path("SIGNAL.TXT").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);
  // The mode must survive along with the owner: anything wider than 0600 would open a private file
  // to others.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(c.get("SIGNAL.TXT"), "new");
}

TEST(DosDriveTest, AnAbandonedSaveLeavesTheOldFileAndNoTrace) {
  TemporaryDrive c;
  c.put("SIGNAL.TXT", "old");
  const OpenedFile discarded = c.drive->openForWriting("C:\\SIGNAL.TXT");
  c.drive->write(discarded.handle, bytesOf("new"));
  // Discard must drop the bytes already written, unlike close, which would put them in place.
  c.drive->discard(discarded.handle);
  EXPECT_EQ(c.get("SIGNAL.TXT"), "old");
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});

  const OpenedFile unfinished = c.drive->openForWriting("C:\\SIGNAL.TXT");
  c.drive->write(unfinished.handle, bytesOf("new"));
  // The second open save has no old file behind it, so no FRESH.TXT at all may appear.
  const OpenedFile fresh = c.drive->openForWriting("C:\\FRESH.TXT");
  c.drive->write(fresh.handle, bytesOf("new"));
  // Destroying the drive has to treat open saves as abandoned; finishing them would replace the
  // old file with a partial text.
  c.drive.reset();  // the program ended with both still open
  EXPECT_EQ(c.get("SIGNAL.TXT"), "old");
  EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"});
}

// Only a save that took its place is told, with the entry it went to: an existing file found
// ignoring case keeps its host name, a new one goes into the directory found ignoring case.
TEST(DosDriveTest, EverySaveThatTookItsPlaceIsToldWithItsEntry) {
  TemporaryDrive c;
  c.put("signal.txt", "old");
  std::filesystem::create_directory(c.path("waves"));
  std::vector<std::string> told;
  // The callback gets the host directory and the entry's name separately; joined with a slash they
  // can be compared with host paths.
  c.drive->watchSaves([&told](const std::string& directory, const std::string& name) {
    told.push_back(directory + "/" + name);
  });
  EXPECT_EQ(saveThrough(*c.drive, "C:\\SIGNAL.TXT", "new"), ErrorNumber::None);
  EXPECT_EQ(saveThrough(*c.drive, "C:\\WAVES\\SINE", "new"), ErrorNumber::None);
  // A save to NUL succeeds but touches no entry, so it must not be told; neither may the read and
  // the discarded save that follow.
  EXPECT_EQ(saveThrough(*c.drive, "C:\\NUL", "new"), ErrorNumber::None);
  EXPECT_EQ(readThrough(*c.drive, "C:\\SIGNAL.TXT").bytes, "new");
  const OpenedFile abandoned = c.drive->openForWriting("C:\\GONE.TXT");
  ASSERT_EQ(abandoned.error, ErrorNumber::None);
  c.drive->discard(abandoned.handle);
  // SIGNAL.TXT is told as signal.txt, the entry that was there, and SINE under waves, the
  // directory's host spelling. The order is that of the saves.
  EXPECT_EQ(told, (std::vector<std::string>{c.path("signal.txt"), c.path("waves/SINE")}));
}

TEST(DosDriveTest, AFailingWriteHasItsErrorNumberAndTheOldFileStays) {
  struct Case {
    const char* what;
    std::vector<ssize_t> results;  // what each system write returns; -1 with the errno below
    int error;
    // The count holds the bytes taken before the failure, not zero: with {2, -1} two of the five
    // bytes go through and the next call fails, giving 2 and DiskFull.
    Transfer expected;
  };
  const Case cases[] = {
      {"disk full", {-1}, ENOSPC, {0, ErrorNumber::DiskFull}},
      {"quota", {2, -1}, EDQUOT, {2, ErrorNumber::DiskFull}},
      {"file size limit", {3, -1}, EFBIG, {3, ErrorNumber::DiskFull}},
      {"short write", {2, 0}, 0, {2, ErrorNumber::None}},
      {"input/output", {-1}, EIO, {0, ErrorNumber::DeviceIoError}},
      {"other", {-1}, EBADF, {0, ErrorNumber::PathFileAccessError}},
      {"interrupted", {-1, 5}, EINTR, {5, ErrorNumber::None}},
  };
  for (const Case& test : cases) {
    std::size_t call = 0;
    // This function takes the place of the system's write. It follows the row's results and, once
    // they run out, reports everything as written. It refers to call and test, which are declared
    // earlier and so outlive the drive.
    TemporaryDrive c([&](int, const void*, std::size_t size) -> ssize_t {
      const ssize_t result = call < test.results.size() ? test.results[call] : ssize_t(size);
      ++call;
      // As with the real call, errno is set only along with -1. For EINTR the drive must try
      // again: the first call fails, the second takes 5, and the write ends with 5 bytes and no
      // error.
      if (result < 0)
        errno = test.error;
      return result;
    });
    c.put("SIGNAL.TXT", "old contents");
    const OpenedFile opened = c.drive->openForWriting("C:\\SIGNAL.TXT");
    ASSERT_EQ(opened.error, ErrorNumber::None);
    const Transfer wrote = c.drive->write(opened.handle, bytesOf("12345"));
    EXPECT_EQ(wrote.count, test.expected.count) << test.what;
    EXPECT_EQ(wrote.error, test.expected.error) << test.what;
    // The handle is discarded even where the write succeeded, because the replaced function only
    // reports counts and stores no bytes.
    c.drive->discard(opened.handle);
    EXPECT_EQ(c.get("SIGNAL.TXT"), "old contents") << test.what;
    EXPECT_EQ(c.entries(), std::vector<std::string>{"SIGNAL.TXT"}) << test.what;
  }
}

}  // namespace
}  // namespace keldrav
