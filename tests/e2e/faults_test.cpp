// SPDX-License-Identifier: GPL-2.0-or-later
// Faults through the real binary: a save onto a full, read-only or unwritable disk, a file that
// changes between a save and a load, a save cut short by a signal, refused file names, and
// devices that cannot start. Each ends with its report or line and loses no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

namespace fs = std::filesystem;

// The keys to the menu through standard input: the title's key, then Esc for the pen and
// Esc for the player.
const std::string kToMenuTyped = "x\x1b\x1b";

// What a save of the untouched signal writes: 299 zeros.
const std::string kSavedZeros = repeated(" 0 ,", 299);

bool isTemporary(const std::string& name) {
  return name.find(".keldrav-") != std::string::npos;
}

// Watches a directory for new entries and entries moved into it.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::string& dir)
      : fd_(::inotify_init1(IN_CLOEXEC)),
        watch_(::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO)) {}
  ~DirectoryWatch() { ::close(fd_); }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  bool ready() const { return fd_ >= 0 && watch_ >= 0; }

  // Waits until an entry matching wanted appears (true), or until keldrav ends or runs out of
  // time first (false).
  bool waitFor(const std::function<bool(std::uint32_t mask, const std::string& name)>& wanted,
               const Started& keldrav) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {keldrav.endedFd(), POLLIN, 0}};
      if (::poll(fds, 2, keldrav.millisecondsLeft()) < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      if ((fds[0].revents & POLLIN) == 0)
        return false;
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && wanted(event->mask, event->name))
          return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
  int watch_;
};

// ---------------------------------------------------------------------------------------------
// Names that a save refuses at opening: the report, the status, and nothing made on the drive.

struct RefusedSave {
  const char* name;
  const char* keys;  // after the menu's "g" Enter: the name line
  int status;
  const char* text;
};

void PrintTo(const RefusedSave& c, std::ostream* out) {
  *out << c.name;
}

class RefusedSaveTest : public testing::TestWithParam<RefusedSave> {};

TEST_P(RefusedSaveTest, EndsWithItsReportAndMakesNothing) {
  const RefusedSave& c = GetParam();
  const std::string drive = freshDirectory("drive");
  fs::create_directory(drive + "/SUB");
  const RunResult run = runKeldrav({.script = kToMenu + "\"g\" Enter " + c.keys, .drive = drive});
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, fatalReport(c.text, "0457"));
  EXPECT_EQ(run.driveNames(), std::vector<std::string>{"SUB/"});
  EXPECT_TRUE(fs::is_empty(drive + "/SUB"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedSaveTest,
    testing::Values(
        RefusedSave{"MissingDirectory", "\"nodir\\\\signal.txt\" Enter", 76, "Path not found"},
        RefusedSave{"MissingDirectoryBelowOne", "\"sub\\\\deeper\\\\signal.txt\" Enter", 76,
                    "Path not found"},
        RefusedSave{"ADirectory", "\"sub\" Enter", 75, "Path/File access error"},
        RefusedSave{"TheRoot", "\"\\\\\" Enter", 75, "Path/File access error"},
        RefusedSave{"Printer", "\"LPT1:\" Enter", 68, "Device unavailable"},
        RefusedSave{"Screen", "\"scrn:\" Enter", 68, "Device unavailable"},
        RefusedSave{"PrinterByItsSystemName", "\"PRN\" Enter", 68, "Device unavailable"},
        RefusedSave{"AnotherDrive", "\"d:signal.txt\" Enter", 68, "Device unavailable"},
        RefusedSave{"APlusSign", "\"a+b\" Enter", 64, "Bad file name"},
        RefusedSave{"AnAsterisk", "\"*\" Enter", 64, "Bad file name"},
        RefusedSave{"AboveTheRoot", "\"..\\\\signal.txt\" Enter", 64, "Bad file name"},
        RefusedSave{"Empty", "Enter", 52, "Bad file name or number"},
        RefusedSave{"OnlyBlanks", "\"   \" Enter", 52, "Bad file name or number"}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// A save onto a small real file system: full, out of entries, or read-only.

struct SmallDiskSave {
  const char* name;
  const char* mountOptions;
  enum class Fill { Bytes, Entries, ReadOnly } fill;
  const char* fileName;  // typed at the save prompt
  int status;
  const char* text;
  const char* address;  // where the report says it failed
};

void PrintTo(const SmallDiskSave& c, std::ostream* out) {
  *out << c.name;
}

class SmallDiskTest : public testing::TestWithParam<SmallDiskSave> {
 protected:
  void SetUp() override {
    // A mount left behind by a run that died.
    ::umount2(testDirectory("disk").c_str(), MNT_DETACH);
    mountPoint_ = freshDirectory("disk");
    if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, GetParam().mountOptions) != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs on " << mountPoint_ << ": "
                   << std::strerror(errno) << " (needs root or CAP_SYS_ADMIN)";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_ && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0)
      ADD_FAILURE() << "cannot unmount " << mountPoint_ << ": " << std::strerror(errno);
  }

  std::string mountPoint_;
  bool mounted_ = false;
};

TEST_P(SmallDiskTest, TheSaveFailsWithItsReportAndTheOldFileStays) {
  const SmallDiskSave& c = GetParam();
  const std::string& drive = mountPoint_;
  writeFile(drive + "/SIGNAL.TXT", kOldSignal);
  std::vector<std::string> before{"SIGNAL.TXT"};
  switch (c.fill) {
    case SmallDiskSave::Fill::Bytes: {
      // Every block taken: not one byte of the 1196 that the save writes fits.
      const int fd = ::open((drive + "/FILLER").c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      const std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      EXPECT_EQ(errno, ENOSPC);
      ::close(fd);
      struct statvfs space {};
      ASSERT_EQ(::statvfs(drive.c_str(), &space), 0);
      ASSERT_LT(space.f_bavail * space.f_bsize, 1196u);
      before.push_back("FILLER");
      break;
    }
    case SmallDiskSave::Fill::Entries:
      // Every inode taken: no new file, not even the save's temporary one, can be made.
      for (int index = 0;; ++index) {
        const std::string name = "E" + std::to_string(index);
        const int fd = ::open((drive + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) {
          EXPECT_EQ(errno, ENOSPC);
          break;
        }
        ::close(fd);
        before.push_back(name);
      }
      break;
    case SmallDiskSave::Fill::ReadOnly:
      ASSERT_EQ(::mount("tmpfs", drive.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, c.mountOptions), 0)
          << std::strerror(errno);
      break;
  }
  std::sort(before.begin(), before.end());

  const RunResult run =
      runKeldrav({.script = kToMenu + "\"g\" Enter \"" + c.fileName + "\" Enter", .drive = drive});
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, fatalReport(c.text, c.address));
  EXPECT_EQ(run.drive.at("SIGNAL.TXT"), kOldSignal);
  EXPECT_EQ(run.driveNames(), before);  // no temporary file, no new file
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SmallDiskTest,
    testing::Values(
        SmallDiskSave{"FullOverAnOldFile", "size=64k", SmallDiskSave::Fill::Bytes, "signal.txt", 61,
                      "Disk full", "046B"},
        SmallDiskSave{"FullNewFile", "size=64k", SmallDiskSave::Fill::Bytes, "new.txt", 61,
                      "Disk full", "046B"},
        SmallDiskSave{"NoEntryLeftOverAnOldFile", "size=64k,nr_inodes=16",
                      SmallDiskSave::Fill::Entries, "signal.txt", 67, "Too many files", "0457"},
        SmallDiskSave{"NoEntryLeftNewFile", "size=64k,nr_inodes=16", SmallDiskSave::Fill::Entries,
                      "new.txt", 67, "Too many files", "0457"},
        SmallDiskSave{"ReadOnlyOverAnOldFile", "size=64k", SmallDiskSave::Fill::ReadOnly,
                      "signal.txt", 70, "Permission denied", "0457"},
        SmallDiskSave{"ReadOnlyNewFile", "size=64k", SmallDiskSave::Fill::ReadOnly, "new.txt", 70,
                      "Permission denied", "0457"}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// A save where the user may not write, with the permissions enforced: as root the run is made
// as the user nobody.

struct UnwritableSave {
  const char* name;
  fs::perms directory;   // of the drive
  fs::perms oldFile;     // of SIGNAL.TXT in it
  const char* fileName;  // typed at the save prompt
};

void PrintTo(const UnwritableSave& c, std::ostream* out) {
  *out << c.name;
}

class UnwritableSaveTest : public testing::TestWithParam<UnwritableSave> {};

TEST_P(UnwritableSaveTest, IsAnAccessErrorAndTheOldFileStays) {
  const UnwritableSave& c = GetParam();
  const std::string drive = freshDirectory("drive");
  writeFile(drive + "/SIGNAL.TXT", kOldSignal);
  fs::permissions(drive + "/SIGNAL.TXT", c.oldFile);
  fs::permissions(drive, c.directory);

  const RunResult run = runKeldrav({.script = kToMenu + "\"g\" Enter \"" + c.fileName + "\" Enter",
                                    .drive = drive,
                                    .unprivileged = true});
  fs::permissions(drive, fs::perms::owner_all);
  if (run.status == kCannotDropPrivileges)
    GTEST_SKIP() << "cannot run keldrav as the user nobody here, so root's writes are not refused";
  EXPECT_EQ(run.status, 75) << run.err;
  EXPECT_EQ(run.out, fatalReport("Path/File access error", "0457"));
  EXPECT_EQ(run.drive, (std::map<std::string, std::string>{{"SIGNAL.TXT", kOldSignal}}));
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadOnlyDirectory =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kWritable = fs::perms::owner_read | fs::perms::owner_write |
                                fs::perms::group_read | fs::perms::group_write |
                                fs::perms::others_read | fs::perms::others_write;

INSTANTIATE_TEST_SUITE_P(
    Permissions, UnwritableSaveTest,
    testing::Values(UnwritableSave{"NewFileInAReadOnlyDirectory", kReadOnlyDirectory, kWritable,
                                   "new.txt"},
                    UnwritableSave{"WritableFileInAReadOnlyDirectory", kReadOnlyDirectory,
                                   kWritable, "signal.txt"},
                    UnwritableSave{"ReadOnlyFile", fs::perms::all, kReadOnly, "signal.txt"}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// A file that changes between its save and its load in the same run. Standard input is a pipe,
// so the program waits for each key while the test changes the file.

struct ChangedFile {
  const char* name;
  std::function<void(const std::string& path)> change;
  int status;
  const char* text;  // the report, none for a load that works
  const char* address;
};

void PrintTo(const ChangedFile& c, std::ostream* out) {
  *out << c.name;
}

class ChangedFileTest : public testing::TestWithParam<ChangedFile> {};

TEST_P(ChangedFileTest, TheLoadReportsWhatItFindsAndLeavesTheFileAlone) {
  const ChangedFile& c = GetParam();
  const std::string drive = freshDirectory("drive");
  DirectoryWatch watch(drive);
  ASSERT_TRUE(watch.ready());
  Started keldrav(
      {.input = Input::Pipe, .stdinText = kToMenuTyped + "g\rsignal.txt\r", .drive = drive});
  const bool saved = watch.waitFor(
      [](std::uint32_t mask, const std::string& name) {
        return (mask & IN_MOVED_TO) != 0 && name == "SIGNAL.TXT";
      },
      keldrav);
  ASSERT_TRUE(saved) << readFile(keldrav.dir() + "/stdout.txt")
                     << readFile(keldrav.dir() + "/stderr.txt");
  const std::string path = drive + "/SIGNAL.TXT";
  ASSERT_EQ(readFile(path), kSavedZeros);

  c.change(path);
  const bool exists = fs::exists(path);
  const std::string changed = readFile(path);
  // After a load that works the player runs: Esc leaves it, "s" ends the program.
  keldrav.type(
      "\x1b\x1b"
      "c\rsignal.txt\r\x1bs\r");
  keldrav.endInput();
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, c.text ? fatalReport(c.text, c.address) : "");
  // The file as the test left it, or still gone.
  using Files = std::map<std::string, std::string>;
  EXPECT_EQ(run.drive, (exists ? Files{{"SIGNAL.TXT", changed}} : Files{}));
}

void cutTo(const std::string& path, std::uintmax_t size) {
  fs::resize_file(path, size);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, ChangedFileTest,
    testing::Values(ChangedFile{"Untouched", [](const std::string&) {}, 0, nullptr, nullptr},
                    ChangedFile{"Removed", [](const std::string& path) { fs::remove(path); }, 53,
                                "File not found", "04E9"},
                    ChangedFile{"Emptied", [](const std::string& path) { cutTo(path, 0); }, 62,
                                "Input past end of file", "04FC"},
                    // 250 of the 299 numbers.
                    ChangedFile{"CutShort", [](const std::string& path) { cutTo(path, 1000); }, 62,
                                "Input past end of file", "04FC"},
                    // One number short: the last record lost its digit and comma.
                    ChangedFile{"LastNumberCut", [](const std::string& path) { cutTo(path, 1193); },
                                62, "Input past end of file", "04FC"},
                    // Ctrl-Z ends the data of a disk file: what follows it is not read.
                    ChangedFile{"EndMarkWithin",
                                [](const std::string& path) {
                                  std::fstream file(
                                      path, std::ios::in | std::ios::out | std::ios::binary);
                                  file.seekp(400);
                                  file.put('\x1a');
                                },
                                62, "Input past end of file", "04FC"},
                    ChangedFile{
                        "ANumberTooLarge",
                        [](const std::string& path) { writeFile(path, " 1E+39 ," + kSavedZeros); },
                        6, "Overflow", "0508"}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// A signal that ends keldrav in the middle of its saves: the file saved over is the old one or
// the new one, whole, never a mix or a part. A handled signal leaves no temporary file; after
// SIGKILL one may stay behind.

class InterruptedSaveTest : public testing::TestWithParam<int> {};

TEST_P(InterruptedSaveTest, TheFileIsOldOrNewAndWhole) {
  const int signal = GetParam();
  std::random_device seed;
  const unsigned seedValue = seed();
  SCOPED_TRACE("random seed " + std::to_string(seedValue));
  std::mt19937 random(seedValue);
  const std::string saveAgain = "\"g\" Enter \"signal.txt\" Enter wait 1 Esc Esc wait 1 ";
  const std::string keys = kToMenu + repeated(saveAgain, 400) + "\"s\" Enter";
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string drive = freshDirectory("drive" + std::to_string(trial));
    writeFile(drive + "/SIGNAL.TXT", kOldSignal);
    DirectoryWatch watch(drive);
    ASSERT_TRUE(watch.ready());
    Started keldrav({.script = keys, .drive = drive});

    // The signal comes while a temporary file is being written (the first save's in trial 0),
    // or between two saves.
    const bool duringWrite = trial == 0 || random() % 3 != 0;
    const int saves = trial == 0 ? 1 : std::uniform_int_distribution<int>(1, 12)(random);
    for (int save = 0; save < saves; ++save) {
      ASSERT_TRUE(watch.waitFor(
          [duringWrite](std::uint32_t mask, const std::string& name) {
            return duringWrite ? (mask & IN_CREATE) != 0 && isTemporary(name)
                               : (mask & IN_MOVED_TO) != 0 && name == "SIGNAL.TXT";
          },
          keldrav))
          << readFile(keldrav.dir() + "/stdout.txt") << readFile(keldrav.dir() + "/stderr.txt");
    }
    ASSERT_TRUE(keldrav.sendSignal(signal));
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.signal, signal) << "exit status " << run.status;

    const auto file = run.drive.find("SIGNAL.TXT");
    const std::string content = file == run.drive.end() ? "" : file->second;
    EXPECT_TRUE(content == kOldSignal || content == kSavedZeros)
        << content.size() << " bytes: " << content.substr(0, 80);
    std::vector<std::string> names = run.driveNames();
    const auto temporaries = std::count_if(names.begin(), names.end(), isTemporary);
    if (signal == SIGKILL) {
      EXPECT_LE(temporaries, 1);
      std::erase_if(names, isTemporary);
    }
    EXPECT_EQ(names, std::vector<std::string>{"SIGNAL.TXT"});
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSaveTest,
                         testing::Values(SIGTERM, SIGINT, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& row) {
                           return std::string(sigabbrev_np(row.param));
                         });

// ---------------------------------------------------------------------------------------------
// Two runs saving the same name at once on a file system without unnamed files: each save
// writes a named temporary file and first removes those that killed saves left. Neither may
// take the other's fresh file for one of those, so neither save fails.

TEST(RacingSaversTest, NeitherFailsAndTheFileIsOneOfTheirsWhole) {
  // Under qemu-user the preload is for the emulated program, not for the emulator itself.
  const std::vector<std::string> environment = {
      std::string(throughLauncher() ? "QEMU_SET_ENV=" : "") +
          "LD_PRELOAD=" + KELDRAV_NO_UNNAMED_FILES_LIBRARY,
      "ASAN_OPTIONS=verify_asan_link_order=0"};
  const std::string saves =
      repeated("\"g\" Enter \"signal.txt\" Enter wait 1 Esc Esc wait 1 ", 20) + "\"s\" Enter";
  // One saves the untouched signal, the other one whose first samples the pen raised.
  const std::string zerosKeys = kToMenu + saves;
  const std::string raisedKeys = "Esc wait 1 Kp8 Kp8 Kp6 wait 1 Esc Esc wait 1 " + saves;
  const std::string alone = freshDirectory("alone");
  ASSERT_EQ(runKeldrav({.script = raisedKeys, .drive = alone}).status, 0);
  const std::string raised = readFile(alone + "/SIGNAL.TXT");
  ASSERT_NE(raised, kSavedZeros);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string drive = freshDirectory("drive");
    writeFile(drive + "/SIGNAL.TXT", kOldSignal);
    Started first(
        {.script = zerosKeys, .environment = environment, .drive = drive, .runDirectory = "first"});
    Started second({.script = raisedKeys,
                    .environment = environment,
                    .drive = drive,
                    .runDirectory = "second"});
    for (Started* saver : {&first, &second}) {
      const RunResult run = saver->wait();
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(run.err, "");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"SIGNAL.TXT"});
    const std::string saved = readFile(drive + "/SIGNAL.TXT");
    EXPECT_TRUE(saved == kSavedZeros || saved == raised) << saved.substr(0, 80);
  }
}

// The sound system has its own way with SIGINT and SIGTERM; a headless run that plays on the
// sound card still ends on them. The record file appears once the card has started.
TEST(SignalRunTest, ASignalEndsARunPlayingOnTheSoundCard) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    // The card paces the player: a thousand passes take seconds, and a signal that is not
    // heeded lets the run end by itself with status 0. The record goes to a directory of its
    // own, watched before the run starts.
    const std::string records = freshDirectory("records");
    DirectoryWatch watch(records);
    ASSERT_TRUE(watch.ready());
    Started keldrav({.script = "Esc wait 1 Esc wait 1000 Esc \"s\" Enter",
                     .arguments = {"--audio"},
                     .environment = {"SDL_AUDIODRIVER=dummy"},
                     .record = records + "/port.raw"});
    const bool playing = watch.waitFor(
        [](std::uint32_t, const std::string& name) { return name == "port.raw"; }, keldrav);
    ASSERT_TRUE(playing) << readFile(keldrav.dir() + "/stderr.txt");
    ASSERT_TRUE(keldrav.sendSignal(signal));
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.signal, signal) << "exit status " << run.status;
  }
}

// ---------------------------------------------------------------------------------------------
// A device that cannot start: status 255, one line on stderr naming the cause and what to do,
// and nothing started; a record file of an earlier run keeps its bytes.

struct DeviceFault {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<std::string> mentions;  // in the one line
  bool asksTheDevice = false;         // needs the port's own requests to reach the kernel
};

void PrintTo(const DeviceFault& c, std::ostream* out) {
  *out << c.name;
}

class DeviceFaultTest : public testing::TestWithParam<DeviceFault> {};

TEST_P(DeviceFaultTest, EndsWithOneLineAndStartsNothing) {
  const DeviceFault& c = GetParam();
  if (c.asksTheDevice && throughLauncher())
    GTEST_SKIP() << "qemu-user does not pass the ppdev requests on to the kernel";
  const std::string records = freshDirectory("records");
  const std::string record = records + "/take.raw";
  writeFile(record, "an earlier take");
  const RunResult run = runKeldrav({.script = "\"s\" Enter",
                                    .arguments = c.arguments,
                                    .environment = c.environment,
                                    .record = record});
  EXPECT_EQ(run.status, 255);
  expectOneLineNaming(run, c.mentions);
  EXPECT_EQ(run.record, "an earlier take");
}

// No desktop in the environment: an empty value counts as unset.
const std::vector<std::string> kNoDesktop{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceFaultTest,
    testing::Values(
        DeviceFault{
            "NoPortNode", {"--port=/dev/parport9"}, {}, {"/dev/parport9", "parport_pc", "ppdev"}},
        DeviceFault{
            "NotAPort", {"--port=/dev/null"}, {}, {"/dev/null", "not a ppdev device"}, true},
        DeviceFault{"NoSoundCard",
                    {"--audio"},
                    {"SDL_AUDIODRIVER=dummy-does-not-exist"},
                    {"--audio", "dummy-does-not-exist", "without --audio"}},
        DeviceFault{"NoDisplay", {"--video=window"}, kNoDesktop, {"no display", "--video=none"}},
        DeviceFault{"ADisplayThatDoesNotAnswer",
                    {"--video=window"},
                    {"DISPLAY=:93", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
                    {"cannot open a window", "--video=none"}},
        // Only X is named: no other display library is asked, nor has a line of its own.
        DeviceFault{"AnXDisplayThatDoesNotAnswerOutsideASession",
                    {"--video=window"},
                    {"DISPLAY=:93", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR="},
                    {"no display answers at DISPLAY=:93", "--video=none"}},
        DeviceFault{"APortDeviceWithAColon",
                    {"--port=./no:such"},
                    {},
                    {"./no:such", "no such device node"}}),
    CaseName{});

// A desktop module cut short (a download or a copy that stopped) or no module at all in its
// place: the window and the sound card alike end with one line naming the module, and 255.
TEST(DesktopModuleFaultTest, AModuleCutShortOrDamagedIsOneLine) {
  const std::string module = readFile(builtDesktopModule());
  ASSERT_GT(module.size(), 20'000u);
  const struct {
    const char* name;
    std::string bytes;
  } modules[] = {
      {"its first 20,000 bytes", module.substr(0, 20'000)},
      {"all but its last byte", module.substr(0, module.size() - 1)},
      {"its first half", module.substr(0, module.size() / 2)},
      {"its ELF header alone", module.substr(0, 64)},
      {"no shared object", "not a module\n"},
  };
  const std::vector<std::string> uses[] = {{"--video=window"}, {"--audio"}};
  for (const auto& c : modules) {
    for (const auto& arguments : uses) {
      SCOPED_TRACE(std::string(c.name) + ", " + arguments[0]);
      const RunResult run = runKeldrav({.script = "\"s\" Enter",
                                        .arguments = arguments,
                                        .environment = kNoDesktop,
                                        .desktopModule = c.bytes});
      EXPECT_EQ(run.status, 255) << "signal " << run.signal;
      expectOneLineNaming(run, {"keldrav-desktop.so", "reinstall keldrav"});
    }
  }
}

}  // namespace
}  // namespace keldrav::e2e
