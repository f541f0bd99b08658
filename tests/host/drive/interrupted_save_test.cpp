// The handlers that remove an unfinished save's temporary file before a termination signal ends
// the process, each run in a process of its own.
#include "host/drive/interrupted_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace keldrav {
namespace {

namespace fs = std::filesystem;

// Each test gets a new directory with a file standing for the unfinished save. The signals are
// raised in child processes that share this directory, so the parent can see afterwards what the
// handlers removed.
class InterruptedSave : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "keldrav-signal-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    temporary_ = dir_ + "/.SIGNAL.TXT.keldrav-abcdef";
    std::ofstream(temporary_) << "half a save";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // In the child: the signals as a program starts with them, whatever the test runner set.
  static void defaultSignals() {
    // An ignored signal stays ignored across fork and exec. A runner started with SIGHUP ignored
    // would otherwise pass that on, and the signal would not end the child.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
      ::signal(signal, SIG_DFL);
  }

  std::string dir_;
  std::string temporary_;
};

TEST_F(InterruptedSave, TheSignalRemovesTheHeldFileAndStillEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          defaultSignals();
          removeSavesOnSignals({SIGINT, SIGTERM, SIGHUP});
          holdTemporaryFile(temporary_);
          ::raise(signal);
          ::_exit(0);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_FALSE(fs::exists(temporary_)) << strsignal(signal);
    // The handler has removed the file, so the next signal needs a new one.
    std::ofstream(temporary_) << "half a save";
  }
}

TEST_F(InterruptedSave, AReleasedFileIsNotTheHandlersToRemove) {
  EXPECT_EXIT(
      {
        defaultSignals();
        removeSavesOnSignals({SIGTERM});
        holdTemporaryFile(temporary_);
        releaseTemporaryFile(temporary_);
        ::raise(SIGTERM);
        ::_exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(temporary_));
}

TEST_F(InterruptedSave, ASignalHeldBackComesOnceTheFileIsNoted) {
  // The marker is written after the raise, so its existence proves that the signal waited. It
  // arrives when the inner block ends and held is destroyed, by which time the temporary file is
  // noted.
  const std::string marker = dir_ + "/went on";
  EXPECT_EXIT(
      {
        defaultSignals();
        removeSavesOnSignals({SIGTERM});
        {
          const TerminationSignalsHeld held;
          ::raise(SIGTERM);
          std::ofstream(marker) << "went on";
          holdTemporaryFile(temporary_);
        }
        ::_exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(temporary_));
}

// The exit status 7 shows that the child ran on past the raise to its end.
TEST_F(InterruptedSave, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        removeSavesOnSignals({SIGHUP});
        holdTemporaryFile(temporary_);
        ::raise(SIGHUP);
        ::_exit(7);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_TRUE(fs::exists(temporary_));
}

}  // namespace
}  // namespace keldrav
