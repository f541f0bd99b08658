// SPDX-License-Identifier: GPL-2.0-or-later
// The termination-signal handlers: the first signal noted for an orderly end, a second that
// removes an unfinished save's temporary file and ends the process; each in a process of its own.
#include "host/process/termination_signals.h"
#include "host/process/end_request.h"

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

// The parent makes the file and looks for it afterwards, while the signals are raised in a child
// process. The two share the disk but not memory, so a child reports back only by its files and by
// how it ends.
class TerminationSignals : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in the string it is given, so it needs a writable one, and the
    // finished path is copied from its result.
    std::string pattern = (fs::temp_directory_path() / "keldrav-signal-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    temporary_ = dir_ + "/.SIGNAL.TXT.keldrav-abcdef";
    std::ofstream(temporary_) << "half a save";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // In the child: the signals as a program starts with them, whatever the test runner set.
  static void defaultSignals() {
    // An ignored signal is inherited by child processes, as under nohup, and the handlers leave an
    // ignored signal alone, so without this reset the result would depend on how the tests were
    // started.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
      ::signal(signal, SIG_DFL);
  }

  std::string dir_;
  std::string temporary_;
};

TEST_F(TerminationSignals, TheFirstSignalIsNotedForTheRunASecondEndsItAtOnce) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Each exit code marks the step that went wrong: 1 the noting, 2 no exception, 3 the wrong
    // signal in it, 4 a second signal that did not kill. Success is death by the signal itself.
    EXPECT_EXIT(
        {
          defaultSignals();
          handleTerminationSignals({SIGINT, SIGTERM, SIGHUP});
          holdTemporaryFile(temporary_);
          ::raise(signal);
          if (pendingTerminationSignal() != signal || !fs::exists(temporary_))
            ::_exit(1);
          // The run is told once, at its next machine access.
          try {
            endRunOnTerminationSignal();
            ::_exit(2);
          } catch (const TerminationRequested& requested) {
            if (requested.signal != signal)
              ::_exit(3);
          }
          endRunOnTerminationSignal();
          ::raise(signal);
          ::_exit(4);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_FALSE(fs::exists(temporary_)) << strsignal(signal);
    // The child has removed the file, and the next signal's round needs it there again before its
    // first raise.
    std::ofstream(temporary_) << "half a save";
  }
}

// Although a handler is installed for SIGTERM, the parent must see a death by that signal and not
// an ordinary exit status.
TEST_F(TerminationSignals, TheNotedSignalEndsTheProcessByItself) {
  EXPECT_EXIT(
      {
        defaultSignals();
        handleTerminationSignals({SIGTERM});
        ::raise(SIGTERM);
        endBySignal(pendingTerminationSignal());
      },
      testing::KilledBySignal(SIGTERM), "");
}

// The same two signals as for a held file still kill the process, but after the release the file
// must survive.
TEST_F(TerminationSignals, AReleasedFileIsNotTheHandlersToRemove) {
  EXPECT_EXIT(
      {
        defaultSignals();
        handleTerminationSignals({SIGTERM});
        holdTemporaryFile(temporary_);
        releaseTemporaryFile(temporary_);
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        ::_exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(temporary_));
}

// The first signal is only noted, so the second would kill at once. Raised while held, it waits
// until the inner block ends, by which time the marker is written and the file is noted for
// removal.
TEST_F(TerminationSignals, ASignalHeldBackComesOnceTheFileIsNoted) {
  const std::string marker = dir_ + "/went on";
  EXPECT_EXIT(
      {
        defaultSignals();
        handleTerminationSignals({SIGTERM});
        ::raise(SIGTERM);
        {
          const TerminationSignalsHeld held;
          ::raise(SIGTERM);
          std::ofstream(marker) << "went on";
          holdTemporaryFile(temporary_);
        }
        ::_exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  // The marker shows that the child ran on past the second raise, and the missing file that the
  // signal came after the noting.
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(temporary_));
}

// The default actions are not restored here, since the ignored state is what is tested. Code 7
// means that both raises passed and nothing was noted.
TEST_F(TerminationSignals, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        handleTerminationSignals({SIGHUP});
        holdTemporaryFile(temporary_);
        ::raise(SIGHUP);
        ::raise(SIGHUP);
        ::_exit(pendingTerminationSignal() == 0 ? 7 : 1);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_TRUE(fs::exists(temporary_));
}

}  // namespace
}  // namespace keldrav
