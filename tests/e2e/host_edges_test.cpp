// SPDX-License-Identifier: GPL-2.0-or-later
// The host's edges through the real binary, as a careless or hostile user meets them: snapshot
// names that would leave their directory, key scripts that never end or are no text, records
// into pipes whose reader comes late or goes away, and a signal in the middle of a record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keldrav_run.h"

namespace keldrav::e2e {
namespace {

namespace fs = std::filesystem;

// Lines of standard error, for tests that count them.
int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n' ? 1 : 0;
  return lines;
}

// A short paced play, long enough for a reader to come late or a signal to arrive.
const std::string kPlayAWhile = "Esc wait 1 Esc wait 60 Esc \"s\" Enter";

TEST(SnapshotNameTest, ANameThatIsNoPlainFileNameIsABadScriptAndWritesNothing) {
  const std::string outside = freshDirectory("outside");
  const std::vector<std::string> names = {
      "../escaped", "../../escaped",      "a/b", "/tmp/absolute", outside + "/x", "..",
      ".",          std::string(201, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const RunResult run = runKeldrav({.script = "Esc wait 1 snap " + name});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("line 1: snap needs a plain file name"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(run.dir + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(fs::path(run.dir).parent_path() / "escaped.txt"));
  }
  // A NUL would cut the name short: it is refused wherever it is.
  const RunResult cut = runKeldrav({.script = std::string("snap a\0b", 8)});
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.err.find("line 1: NUL byte"), std::string::npos) << cut.err;
}

TEST(SnapshotNameTest, ASnapshotThatCannotBeWrittenEndsTheRun) {
  const std::string snapshots = freshDirectory("snapshots");
  fs::create_directory(snapshots + "/menu.txt");  // not writable as a file, even by root
  const RunResult run = runKeldrav({.script = kToMenu + "snap menu wait 1 snap after \"s\" Enter",
                                    .arguments = {"--snapshots=" + snapshots}});
  EXPECT_EQ(run.status, 255);
  EXPECT_FALSE(fs::exists(snapshots + "/after.txt")) << "the run went on";
  EXPECT_EQ(lineCount(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("cannot write the snapshot"), std::string::npos) << run.err;
}

// A key script from a pipe that keeps the run waiting (a named pipe nobody writes yet, a pipe
// whose writer keeps it open) says so in one line; the run starts once the script has ended.
TEST(KeyScriptInputTest, AScriptFromAWaitingPipeSaysSoAndIsPlayedOnceEnded) {
  const std::string script = "Esc wait 1 snap title";
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named pipe" : "standard input");
    const std::string fifo = freshDirectory("fifo") + "/keys";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Started keldrav({.arguments = {"--keys=" + (named ? fifo : std::string("/dev/stdin"))},
                     .input = named ? Input::Null : Input::Pipe,
                     .timeLimit = std::chrono::seconds(20)});
    const std::string line = "keldrav: waiting for the end of the key script " +
                             (named ? fifo : std::string("/dev/stdin")) +
                             " (a pipe or other stream is read to its end before the run starts)\n";
    for (int look = 0; look < 100 && readFile(keldrav.dir() + "/stderr.txt") != line; ++look)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(readFile(keldrav.dir() + "/stderr.txt"), line);
    if (named) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(::write(writer, script.data(), script.size()), static_cast<ssize_t>(script.size()));
      ::close(writer);
    } else {
      keldrav.type(script);
      keldrav.endInput();
    }
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, line);
    EXPECT_EQ(run.snapshot("title").mode, "graphics");
  }
}

// A link in the snapshots folder (a shared one such as /tmp) under a snapshot's name is
// replaced by the snapshot; the file it leads to stays as it was, a missing one is not made.
TEST(SnapshotNameTest, ALinkUnderASnapshotsNameIsReplacedNotWrittenThrough) {
  const std::string snapshots = freshDirectory("snapshots");
  const std::string outside = freshDirectory("outside");
  writeFile(outside + "/kept.txt", "someone's file");
  fs::create_symlink(outside + "/kept.txt", snapshots + "/menu.txt");
  fs::create_symlink(outside + "/made.png", snapshots + "/menu.png");
  const RunResult run = runKeldrav(
      {.script = kToMenu + "snap menu \"s\" Enter", .arguments = {"--snapshots=" + snapshots}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(outside + "/kept.txt"), "someone's file");
  EXPECT_FALSE(fs::exists(outside + "/made.png"));
  for (const char* name : {"menu.txt", "menu.png"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(snapshots + "/" + name))) << name;
  EXPECT_EQ(readSnapshot(snapshots + "/menu.txt").mode, "graphics");
}

// A record or a snapshot that would be the key script itself is a bad key script: the run does
// not start, or ends there, and the script stays as it was.
TEST(KeyScriptInputTest, ARecordOrSnapshotThatIsTheScriptIsRefused) {
  const std::string script = kToMenu + "snap keys \"s\" Enter";
  struct Case {
    RunOptions options;
    std::string line;
  };
  const Case cases[] = {
      {{.script = script, .record = "keys.txt"}, "keldrav: --record: keys.txt is the key script\n"},
      {{.script = script, .arguments = {"--snapshots=."}},
       "keldrav: the snapshot ./keys.txt would overwrite the key script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const RunResult run = runKeldrav(c.options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(readFile(run.dir + "/keys.txt"), script);
  }
}

TEST(KeyScriptInputTest, EndlessBinaryOrUnreadableScriptsAreRefusedAtStart) {
  const std::string dir = freshDirectory("scripts");
  std::string random(1 << 20, '\0');
  std::uint32_t state = 12345;
  for (char& c : random) {
    state = state * 1103515245 + 12345;
    c = static_cast<char>(state >> 24);
  }
  writeFile(dir + "/random.bin", random);
  writeFile(dir + "/long.txt", "Esc " + std::string(100'000, '\x01') + "\n");
  writeFile(dir + "/overlong.txt", "Esc wait 1 \"\xC0\xAF\"");  // an overlong '/'
  struct Case {
    std::string keys;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "line 1: NUL byte"},
      {dir, "is a directory"},
      {dir + "/random.bin", "key script line"},
      {dir + "/long.txt", "line 1: token longer than 256 bytes '\\x01\\x01"},
      {dir + "/overlong.txt", "line 1: quoted text is not valid UTF-8"},
      {dir + "/missing", "cannot read the key script"},
      {dir + "/two\nlines", "/two\\x0Alines"},  // a name cannot break the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run =
        runKeldrav({.arguments = {"--keys=" + c.keys}, .timeLimit = std::chrono::seconds(10)});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), c.keys.size() + 250) << "an error line quotes at most 40 bytes";
  }
}

TEST(KeyScriptInputTest, AScriptFromAPipeIsPlayed) {
  Started keldrav({.arguments = {"--keys=/dev/stdin"},
                   .input = Input::Pipe,
                   .stdinText = "Esc wait 1 snap title"});
  keldrav.endInput();
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.snapshot("title").mode, "graphics");
}

// The same play recorded into a file, the standard output and a named pipe whose reader comes
// only once keldrav waits for one: the same bytes each time, and the program's own text never in
// the stream. Only the pipe's play is paced (a fifth of a second), so that its bytes go on
// while the reader reads.
TEST(RecordStreamTest, StandardOutputAndALateReaderGetTheWholeStream) {
  const RunResult file = runKeldrav({.script = kPlayAWhile, .record = "port.raw"});
  ASSERT_EQ(file.status, 0) << file.err;
  ASSERT_GT(file.record.size(), 1000u);

  const RunResult toStdout = runKeldrav({.script = kPlayAWhile, .arguments = {"--record=-"}});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, file.record);

  const std::string fifo = freshDirectory("fifo") + "/port.raw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Started keldrav({.script = kPlayAWhile, .arguments = {"--rate=80000", "--record=" + fifo}});
  const std::string waiting = "waiting for a reader of " + fifo;
  ASSERT_TRUE(keldrav.waitUntil([&] {
    return keldrav.errSoFar().find(waiting) != std::string::npos;
  })) << keldrav.errSoFar();
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  const RunResult late = keldrav.wait();
  EXPECT_EQ(late.status, 0) << late.err;
  EXPECT_EQ(got, file.record);
}

TEST(RecordStreamTest, AReaderThatQuitsStopsTheRecordAndPlayingGoesOn) {
  const std::string fifo = freshDirectory("fifo") + "/port.raw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Started keldrav({.script = kPlayAWhile, .arguments = {"--rate=8000", "--record=" + fifo}});
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  char buffer[1000];
  EXPECT_GT(::read(reader, buffer, sizeof buffer), 0);
  ::close(reader);
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Broken pipe; recording stopped, playing goes on"), std::string::npos)
      << run.err;
}

// A paced stream reaches its reader as it plays, a few milliseconds of bytes at a time: a
// reader that reads whatever is there gets the bytes in many small reads, in order, and not in
// lumps of a second.
TEST(RecordStreamTest, APacedStreamReachesItsReaderAsItPlays) {
  const RunResult file = runKeldrav({.script = kPlayAWhile, .record = "port.raw"});
  ASSERT_EQ(file.status, 0) << file.err;
  const std::string fifo = freshDirectory("fifo") + "/port.raw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Started keldrav({.script = kPlayAWhile, .arguments = {"--rate=8000", "--record=" + fifo}});
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string got;
  int reads = 0;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0; ++reads)
    got.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(got, file.record);
  // 61 passes in about 2.3 s, in blocks of 5 ms: hundreds of reads where the reader keeps up,
  // fewer where the machine is busy; two or three lumps were what a flush a second gave.
  EXPECT_GE(reads, 40) << got.size() << " bytes";
}

// The signal comes once the record has grown past its first buffer, which a fast pace fills in
// a few hundredths of a second: the bytes still buffered and the WAV sizes, written only at the
// end, must be in the file.
TEST(RecordStreamTest, ATerminationSignalLeavesAWholeRecord) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Started keldrav({.script = "Esc wait 1 Esc wait 100000 Esc \"s\" Enter",
                     .arguments = {"--rate=1000000"},
                     .record = "port.wav"});
    const std::string record = keldrav.dir() + "/port.wav";
    std::uintmax_t grown = 0;
    ASSERT_TRUE(keldrav.waitUntil([&] {
      std::error_code error;
      grown = fs::file_size(record, error);
      return !error && grown > 44u + 8000;
    }));
    ASSERT_TRUE(keldrav.sendSignal(signal));
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.signal, signal) << run.err;
    ASSERT_GE(run.record.size(), grown);
    expectWholeWav(run.record, 0);
  }
}

// Keys from a pipe that stays open and quiet: the run waits for its next byte, and a
// termination signal still ends that wait, and the run, by the signal.
TEST(TerminationSignalTest, EndsARunWaitingForItsNextKeyFromAPipe) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Started keldrav(
        {.input = Input::Pipe, .stdinText = "x", .timeLimit = std::chrono::seconds(20)});
    ASSERT_TRUE(keldrav.waitUntil([&] { return keldrav.inputTaken(); }));
    ASSERT_TRUE(keldrav.sendSignal(signal));
    const RunResult run = keldrav.wait();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, signal) << run.err;
  }
}

// A termination signal ends a run within a fraction of a second whatever it waits for: the
// next byte of a pass paced at one byte a second, or a reader of the record that stopped
// reading. (The window's runs are in the window's tests, the sound card's with the faults.)
struct SignalledRun {
  const char* name;
  std::vector<std::string> arguments;
  bool stalledPipe;  // the record goes into a named pipe whose reader never reads
};

TEST(TerminationSignalTest, EndsARunWithinASecondWhateverItWaitsFor) {
  const SignalledRun runs[] = {
      {"paced at one byte a second", {"--rate=1"}, false},
      {"into a stalled pipe", {}, true},
  };
  for (const SignalledRun& c : runs) {
    SCOPED_TRACE(c.name);
    const std::string fifo = freshDirectory("fifo") + "/port.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments = c.arguments;
    if (c.stalledPipe)
      arguments.push_back("--record=" + fifo);  // not read back: nobody writes its end
    Started keldrav({.script = "Esc wait 1 Esc wait 100000 Esc \"s\" Enter",
                     .arguments = arguments,
                     .record = c.stalledPipe ? "" : "port.wav",
                     .timeLimit = std::chrono::seconds(20)});
    // Opened and never read: the pipe fills up and the record's writes wait.
    const int reader = c.stalledPipe ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // The signal comes once keldrav waits: for the pipe's room as soon as the pipe is full, for
    // the next byte's time after the paced record's first bytes.
    if (c.stalledPipe) {
      ASSERT_TRUE(keldrav.waitUntil([reader] {
        int held = 0;
        // Full: less than a page of room left, however the writes fell into its pages.
        return ::ioctl(reader, FIONREAD, &held) == 0 && held > ::fcntl(reader, F_GETPIPE_SZ) - 4096;
      }));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    ASSERT_TRUE(keldrav.sendSignal(SIGTERM));
    pollfd ended{keldrav.endedFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 1000), 1) << "still running a second after the signal";
    const RunResult run = keldrav.wait();
    if (reader >= 0)
      ::close(reader);
    EXPECT_EQ(run.signal, SIGTERM) << run.err;
    EXPECT_EQ(run.err, "");
    if (!c.stalledPipe) {
      // A second and a half at a byte a second: the first pass's first bytes, header right.
      expectWholeWav(run.record, 1);
    }
  }
}

// A termination signal in the middle of the load of a file of 8 GB (sparse: no disk used)
// ends the run by the signal, long before the load would have ended, however the load began.
TEST(TerminationSignalTest, EndsARunLoadingAHugeFile) {
  const std::string folder = freshDirectory("signals");
  const std::string huge = folder + "/HUGE.TXT";
  writeFile(huge, "");
  if (::truncate(huge.c_str(), 8LL << 30) != 0)
    GTEST_SKIP() << "cannot make a sparse file of 8 GB here";
  const struct {
    const char* name;
    RunOptions run;
    int signal;
  } cases[] = {
      {"named on the command line", {.script = "\"s\" Enter", .arguments = {huge}}, SIGTERM},
      {"named on the command line", {.script = "\"s\" Enter", .arguments = {huge}}, SIGHUP},
      {"loaded from the menu",
       // The drive named as an argument: the harness does not read its 8 GB back.
       {.script = kToMenu + "\"c\" Enter \"HUGE.TXT\" Enter", .arguments = {"--drive=" + folder}},
       SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + sigabbrev_np(c.signal));
    RunOptions options = c.run;
    options.timeLimit = std::chrono::seconds(20);
    Started keldrav(options);
    ASSERT_TRUE(keldrav.waitUntil([&] { return keldrav.readPosition(huge) > 0; }));
    ASSERT_TRUE(keldrav.sendSignal(c.signal));
    // A hang guard only: the load alone takes most of a minute.
    pollfd ended{keldrav.endedFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 10'000), 1) << "still loading ten seconds after the signal";
    const RunResult run = keldrav.wait();
    EXPECT_EQ(run.signal, c.signal) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// A desktop start whose user-dirs.dirs is a named pipe nobody writes or a link to an endless
// device: one line says it is ignored, and drive C: is the home folder's keldrav.
TEST(UserDirsFileTest, AFileThatIsNoSmallRegularFileIsIgnoredByADesktopStart) {
  const std::string home = freshDirectory("home");
  const std::string path = home + "/.config/user-dirs.dirs";
  const struct {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      {"a named pipe", [&] { return ::mkfifo(path.c_str(), 0600) == 0; }},
      {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", path.c_str()) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home + "/.config");
    fs::create_directory(home + "/.config");
    ASSERT_TRUE(c.make());
    const RunResult run =
        runKeldrav({.script = "\"s\" Enter",
                    .arguments = {"--desktop"},
                    .environment = {"HOME=" + home,
                                    "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR=", "XDG_PICTURES_DIR="},
                    .timeLimit = std::chrono::seconds(20)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "keldrav: ignoring " + path + ": not a regular file\nkeldrav: drive C: is " +
                           home + "/keldrav; PrtSc saves into " + home + "/keldrav\n");
  }
}

}  // namespace
}  // namespace keldrav::e2e
