// SPDX-License-Identifier: GPL-2.0-or-later
// The process's limits and standard streams through the real binary: a file size limit, an
// address space or descriptor limit reached in the middle of a run, and standard streams that
// are closed as it starts. Each ends with its line or report and loses nothing written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

namespace fs = std::filesystem;

std::uint32_t little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// A WAV record whose sizes tell what the file holds: a whole data chunk, its pad byte too.
void expectWholeWav(const std::string& record, std::size_t atLeast) {
  ASSERT_GE(record.size(), 44u + atLeast);
  const std::uint32_t data = little32(record, 40);
  EXPECT_EQ(record.size(), 44u + data + data % 2);
  EXPECT_EQ(little32(record, 4), record.size() - 8);
}

std::string report(std::string_view text, std::string_view address) {
  return "\r\n" + std::string(text) +
         " in module KELDRAV  at address 0F6B:" + std::string(address) + "\r\n";
}

// A long unpaced play: a thousand passes, then the menu's exit answer.
const std::string kPlayLong = "Esc wait 1 Esc wait 1000 Esc \"s\" Enter";

// ---------------------------------------------------------------------------------------------
// A file size limit (ulimit -f) is a full disk to every file the run writes.

struct FileSizeLimit {
  const char* name;
  rlim_t bytes;
  std::function<RunOptions(const std::string& drive)> run;
  int status;
  std::function<void(const RunResult&)> check;
};

void PrintTo(const FileSizeLimit& c, std::ostream* out) {
  *out << c.name;
}

class FileSizeLimitTest : public testing::TestWithParam<FileSizeLimit> {};

TEST_P(FileSizeLimitTest, IsAWriteErrorThatEndsWhatItShould) {
  const FileSizeLimit& c = GetParam();
  const std::string drive = freshDirectory("drive");
  writeFile(drive + "/SIGNAL.TXT", kOldSignal);
  RunOptions options = c.run(drive);
  options.drive = drive;
  options.limits.emplace_back(RLIMIT_FSIZE, c.bytes);
  const RunResult run = runKeldrav(options);
  EXPECT_EQ(run.signal, 0) << "the limit killed the run";
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.drive.at("SIGNAL.TXT"), kOldSignal);
  EXPECT_EQ(run.driveNames(), std::vector<std::string>{"SIGNAL.TXT"}) << "a temporary file left";
  for (const auto& entry : fs::directory_iterator(run.dir + "/snapshots"))
    EXPECT_EQ(entry.path().filename().string().find(".keldrav-"), std::string::npos);
  c.check(run);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimitTest,
    testing::Values(
        // The record stops with its line at the limit, its WAV sizes right; playing goes on
        // to the exit answer.
        FileSizeLimit{
            "TheRecordStops", 100 * 1024,
            [](const std::string&) { return RunOptions{.script = kPlayLong, .record = "lim.wav"}; },
            0,
            [](const RunResult& run) {
              EXPECT_EQ(run.err,
                        "keldrav: writing the record file lim.wav failed: File too "
                        "large; recording stopped, playing goes on\n");
              EXPECT_LE(run.record.size(), 100u * 1024);
              expectWholeWav(run.record, 64 * 1024);
            }},
        // A save over an old file ends with its report; the old file stays.
        FileSizeLimit{
            "TheSaveIsADiskFull", 1000,
            [](const std::string&) {
              return RunOptions{.script = kToMenu + "\"g\" Enter \"signal.txt\" Enter"};
            },
            61, [](const RunResult& run) { EXPECT_EQ(run.out, report("Disk full", "046B")); }},
        // A snapshot that cannot be written whole ends the run.
        FileSizeLimit{"TheSnapshotEndsTheRun", 1000,
                      [](const std::string&) {
                        return RunOptions{.script = kToMenu + "snap menu \"s\" Enter"};
                      },
                      255,
                      [](const RunResult& run) {
                        EXPECT_EQ(run.err,
                                  "keldrav: cannot write the snapshot snapshots/menu.txt: File "
                                  "too large\n");
                        EXPECT_FALSE(fs::exists(run.dir + "/snapshots/menu.txt"));
                      }}),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// Limits reached in the middle of a run: set on the running process at what it uses then, so
// that its next request for memory or a descriptor is refused.

// The descriptor that the process's next open would get: its lowest free one.
rlim_t lowestFreeDescriptor(pid_t pid) {
  std::set<int> open;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    open.insert(std::stoi(entry.path().filename().string()));
  int free = 0;
  while (open.contains(free))
    ++free;
  return static_cast<rlim_t>(free);
}

TEST(RunningLimitTest, OutOfMemoryEndsTheRunWithOneLineAndKeepsTheRecord) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process itself when memory runs out";
#endif
  if (throughLauncher())
    GTEST_SKIP() << "the emulator's own memory is the process's";
  // Playing for two seconds, then a snapshot, which needs memory for the picture.
  Started keldrav({.script = "Esc wait 1 Esc wait 60 Esc snap menu \"s\" Enter",
                   .arguments = {"--rate=8000"},
                   .record = "port.wav"});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::uint64_t used = keldrav.addressSpace();
  ASSERT_GT(used, 0u);
  ASSERT_TRUE(keldrav.limit(RLIMIT_AS, used + 256 * 1024));
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "keldrav: out of memory\n");
  expectWholeWav(run.record, 8000);
}

TEST(RunningLimitTest, NoDescriptorLeftIsAFileNotFound) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitized build's check of a virtual call reads the object's memory through a pipe of
  // its own: with no descriptor left it reports the call as made on no object.
  GTEST_SKIP() << "the sanitizers' own checks need a descriptor";
#endif
  if (throughLauncher())
    GTEST_SKIP() << "the emulator's own descriptors are the process's";
  const std::string drive = freshDirectory("drive");
  writeFile(drive + "/SIGNAL.TXT", kOldSignal);
  // Keys typed into a pipe: the run waits at the menu while the limit is set.
  Started keldrav({.input = Input::Pipe, .stdinText = "x\x1b\x1b", .drive = drive});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(keldrav.limit(RLIMIT_NOFILE, lowestFreeDescriptor(keldrav.pid())));
  keldrav.type("c\rsignal.txt\r");
  keldrav.endInput();
  const RunResult run = keldrav.wait();
  EXPECT_EQ(run.status, 53) << run.err;
  EXPECT_EQ(run.out, report("File not found", "04E9"));
  EXPECT_EQ(run.drive.at("SIGNAL.TXT"), kOldSignal);
}

// ---------------------------------------------------------------------------------------------
// Standard streams closed as the run starts: nothing the run opens takes their numbers.

struct ClosedStream {
  const char* name;
  std::vector<int> closed;
  std::string record;
  int status;
  std::string err;  // nothing to compare when standard error is closed
};

void PrintTo(const ClosedStream& c, std::ostream* out) {
  *out << c.name;
}

class ClosedStreamTest : public testing::TestWithParam<ClosedStream> {};

TEST_P(ClosedStreamTest, TakesNoFileInItsPlace) {
  const ClosedStream& c = GetParam();
  // A pass played, and a bell (Up at the menu's answer), whose line goes to standard error.
  const std::string keys = "Esc wait 1 Esc wait 1 Esc Up \"s\" Enter";
  const RunResult run =
      runKeldrav({.script = keys,
                  .arguments = c.record == "-" ? std::vector<std::string>{"--record=-"}
                                               : std::vector<std::string>{},
                  .record = c.record == "-" ? "" : c.record,
                  .closedStreams = c.closed});
  EXPECT_EQ(run.status, c.status) << run.err;
  if (!c.err.empty()) {
    EXPECT_EQ(run.err, c.err);
  }
  if (c.record == "port.raw") {
    EXPECT_GE(run.record.size(), 299u);
    EXPECT_EQ(run.record.size() % 299, 0u) << "something else was written into the record";
    EXPECT_EQ(run.record.find("bell"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedStreamTest,
    testing::Values(ClosedStream{"ErrorClosed", {2}, "port.raw", 0, ""},
                    ClosedStream{"AllClosed", {0, 1, 2}, "port.raw", 0, ""},
                    ClosedStream{"OutputClosedUnderARecordOnIt",
                                 {1},
                                 "-",
                                 255,
                                 "keldrav: cannot record on standard output: it is closed\n"}),
    CaseName{});

}  // namespace
}  // namespace keldrav::e2e
