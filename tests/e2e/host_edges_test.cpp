// The host's edges through the real binary, as a careless or hostile user meets them: snapshot
// names that would leave their directory, key scripts that never end or are no text, records
// into pipes whose reader comes late or goes away, and a signal in the middle of a record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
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
// the stream. Only the pipe's play is paced, so that its bytes go on while the reader reads.
TEST(RecordStreamTest, StandardOutputAndALateReaderGetTheWholeStream) {
  const RunResult file = runKeldrav({.script = kPlayAWhile, .record = "port.raw"});
  ASSERT_EQ(file.status, 0) << file.err;
  ASSERT_GT(file.record.size(), 1000u);

  const RunResult toStdout = runKeldrav({.script = kPlayAWhile, .arguments = {"--record=-"}});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, file.record);

  const std::string fifo = freshDirectory("fifo") + "/port.raw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Started keldrav({.script = kPlayAWhile, .arguments = {"--rate=8000", "--record=" + fifo}});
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

std::uint32_t little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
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
    const std::uint32_t data = little32(run.record, 40);
    EXPECT_EQ(run.record.size(), 44u + data + data % 2);
    EXPECT_EQ(little32(run.record, 4), run.record.size() - 8);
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

}  // namespace
}  // namespace keldrav::e2e
