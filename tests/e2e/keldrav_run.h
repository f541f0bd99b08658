// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the real keldrav binary, headless unless told otherwise, and reads back what it left:
// exit status or signal, standard output and error, snapshots, the record file and the files
// of drive C:. The binary is started with fork and exec, no shell between, and killed when it
// runs past its time limit. KELDRAV_TEST_LAUNCHER, when set, is put before the binary (split
// on blanks), for a binary that runs under an emulator.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "text_helpers.h"

namespace keldrav::e2e {

// Keys that leave the title, the pen and the player, and reach the menu's answer line.
inline const std::string kToMenu = "Esc wait 1 Esc Esc wait 1 ";

// An old signal file, unlike anything a save writes.
inline const std::string kOldSignal = repeated(" 7 ,", 299) + "\r\n";

// What the run's standard input is.
enum class Input {
  Null,    // /dev/null: a character device, as a terminal is, at its end at once
  Text,    // a regular file holding RunOptions::stdinText
  Pipe,    // a pipe: RunOptions::stdinText first, then what the test types while it runs
  Closed,  // no standard input at all
};

struct RunOptions {
  // The key script, given with --keys; none for keys from standard input.
  std::optional<std::string> script;
  std::vector<std::string> arguments;  // more options, after the harness's own
  Input input = Input::Null;
  std::string stdinText;
  // NAME=value settings of the environment for this run only, over those of the test.
  std::vector<std::string> environment;
  std::string video = "none";  // --video
  std::string drive;           // --drive when given; its files are read back
  std::string record;          // --record when given (relative to the run's directory)
  std::string port = "none";   // --port; empty for none given, the machine's own choice
  // Limits of the process (setrlimit's resource and value), set before it starts.
  std::vector<std::pair<int, rlim_t>> limits;
  // Standard streams (1, 2) closed as the run starts; standard input has Input::Closed.
  std::vector<int> closedStreams;
  // Standard output a pipe, as `| cat` in a shell or a desktop's log gives, in place of a file;
  // what comes through it is RunResult::out all the same.
  bool outputPipe = false;
  // As the user nobody when the test runs as root, from a copy of the binary anyone may run.
  bool unprivileged = false;
  // A copy of the binary is run, with a desktop module of these bytes beside it.
  std::optional<std::string> desktopModule;
  std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
  // The kind of the run's own directory (testDirectory): runs at the same time need their own.
  std::string runDirectory = "run";
  // The current directory of the run when not its own directory (which still holds its
  // streams, snapshots and key script, named to it by their whole paths).
  std::string currentDirectory;
};

// A "keldrav-screen 1" snapshot read back.
struct Snapshot {
  std::string mode;
  int border = -1, background = -1, bright = -1, palette = -1;
  int cursorRow = 0, cursorColumn = 0;
  std::vector<std::string> chars;   // text: 25 rows of UTF-8
  std::vector<std::string> attrs;   // text: 25 rows of 160 hex digits
  std::vector<std::string> pixels;  // graphics: 200 rows of 320 digits

  int pixel(int x, int y) const { return pixels.at(y).at(x) - '0'; }
  // The characters of a graphics text row (1 to 25), read back from the pixels by the
  // glyph each 8x8 cell shows; '?' where no character matches.
  std::string graphicsRow(int row) const;
};

Snapshot readSnapshot(const std::string& path);

struct RunResult {
  int status = -1;  // the exit status; -1 when a signal ended the run
  int signal = 0;   // the signal that ended it, or 0
  bool timedOut = false;
  std::string out;
  std::string err;
  std::string dir;     // the run's own directory: key script, snapshots, the current directory
  std::string record;  // the bytes of the record file, when one was given
  // The drive's entries after the run: a file with its bytes, a directory as "NAME/" with
  // nothing.
  std::map<std::string, std::string> drive;

  // The snapshot a script's "snap NAME" wrote.
  Snapshot snapshot(const std::string& name) const;
  // The names on the drive, sorted.
  std::vector<std::string> driveNames() const;
};

// The exit status of a run that could not start, and of one that could not become nobody.
inline constexpr int kCannotStart = 201;
inline constexpr int kCannotDropPrivileges = 202;

// keldrav started and not yet waited for, so that a test can act while it runs: type into its
// standard input, watch its drive, signal it.
class Started {
 public:
  explicit Started(RunOptions options);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  const std::string& dir() const { return dir_; }
  pid_t pid() const { return pid_; }
  // Sends the signal to this keldrav and no other process.
  bool sendSignal(int number) const;
  // Sets a limit (setrlimit's resource) of the running process; false when it cannot.
  bool limit(int resource, rlim_t value) const;
  // The size of its address space now, in bytes (0 when it cannot be read).
  std::uint64_t addressSpace() const;
  // How far it has read a file it holds open, by the file's path; 0 while it holds none.
  std::uint64_t readPosition(const std::string& path) const;
  // Readable once the process has ended, for poll().
  int endedFd() const { return pidfd_; }
  // What is left of the time limit, for poll(); 0 once it is past.
  int millisecondsLeft() const;

  void type(std::string_view bytes);
  void endInput();
  // Whether every byte typed so far has been read by keldrav.
  bool inputTaken() const;
  // What keldrav has written on standard error so far.
  std::string errSoFar() const;
  // Checks `ready` every few milliseconds until it holds, for a test that must act at a moment
  // of the run (a line written, a file grown) rather than after a fixed sleep; false when the
  // run ended or its time limit passed first.
  bool waitUntil(const std::function<bool()>& ready) const;

  // Waits for the end, at most until the time limit (then kills it and fails the test), and
  // reads back what the run left.
  RunResult wait();

 private:
  RunOptions options_;
  std::string dir_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int input_ = -1;
  int pidfd_ = -1;
  std::thread outputCopy_;  // the output pipe into stdout.txt
  bool ended_ = false;
};

RunResult runKeldrav(const RunOptions& options);

// Whether the binary runs through KELDRAV_TEST_LAUNCHER, an emulator: slower, and some of the
// machine's requests are answered by the emulator itself.
bool throughLauncher();

// The desktop module built beside the binary.
std::string builtDesktopModule();

// A directory of the current test's own (a test may keep several: "run", "drive"...).
std::string testDirectory(const std::string& kind);
// The same made afresh and empty, it and the directories above it readable by every user.
std::string freshDirectory(const std::string& kind);

// The fatal report that the program writes on a redirected standard output.
std::string fatalReport(std::string_view text, std::string_view address);

// A run refused with one line on standard error, "keldrav: " and what it names, each of the
// mentions among it, and nothing on standard output.
void expectOneLineNaming(const RunResult& run, const std::vector<std::string>& mentions);

// Checks a WAV record's sizes against what the file holds: a whole data chunk, with its pad
// byte when odd, of at least atLeast bytes.
void expectWholeWav(const std::string& record, std::size_t atLeast);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

}  // namespace keldrav::e2e
