// SPDX-License-Identifier: GPL-2.0-or-later
// The end-to-end harness.
#include "e2e/keldrav_run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "pc/font.h"

namespace keldrav::e2e {

namespace {

namespace fs = std::filesystem;

// The runs of one build: tests of two builds run at the same time do not meet.
const fs::path kBase =
    fs::temp_directory_path() /
    ("keldrav-e2e-" + std::to_string(std::hash<std::string_view>{}(KELDRAV_BINARY)));

// A parameterized test has slashes in its name, which would nest directories:
// "Limits/FileSizeLimitTest" and "X/Y" become "Limits_FileSizeLimitTest.X_Y". It works only while
// a test is running, since current_test_info() is null outside one.
std::string testName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Splits on runs of blanks, with no quoting: " qemu  -L /x" gives "qemu", "-L" and "/x", and an
// empty text gives no words.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    found.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return found;
}

// A command as execve needs it: a name without a slash looked up in PATH.
std::string commandPath(const std::string& name) {
  if (name.find('/') != std::string::npos)
    return name;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    // The last entry has no colon after it; the cap keeps remove_prefix within the view and leaves
    // it empty, which ends the loop.
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return name;
}

// The environment of this process with the run's own settings put over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> all = settings;
  for (char** setting = environ; *setting != nullptr; ++setting) {
    const std::string name(*setting, std::strcspn(*setting, "="));
    if (std::none_of(settings.begin(), settings.end(), [&name](const std::string& added) {
          // The "=" is part of the comparison, so a setting of PATHS does not hide the inherited
          // PATH.
          return added.compare(0, name.size() + 1, name + "=") == 0;
        })) {
      all.emplace_back(*setting);
    }
  }
  return all;
}

constexpr std::string_view kPreload = "LD_PRELOAD=";

// A copy of a file in a directory, which anyone may read and run.
std::string readableCopy(const std::string& file, const std::string& dir) {
  const std::string copy = dir + "/" + fs::path(file).filename().string();
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts)
    out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Only names the path, creating nothing; two calls with the same kind in one test give the same
// directory.
std::string testDirectory(const std::string& kind) {
  return (kBase / testName() / kind).string();
}

std::string freshDirectory(const std::string& kind) {
  const fs::path dir = testDirectory(kind);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Climbs from the new directory up to and including kBase, stopping before the system's
  // temporary directory. Each level becomes 0755 whatever the umask, so a run as another user can
  // reach its files.
  for (fs::path level = dir; level != kBase.parent_path(); level = level.parent_path())
    fs::permissions(level, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  return dir.string();
}

std::string fatalReport(std::string_view text, std::string_view address) {
  return "\r\n" + std::string(text) +
         " in module KELDRAV  at address 0F6B:" + std::string(address) + "\r\n";
}

void expectOneLineNaming(const RunResult& run, const std::vector<std::string>& mentions) {
  EXPECT_EQ(run.out, "");
  // An empty text must stop here: size() - 1 below would wrap round to npos, which is also what
  // find returns, and the check would pass.
  ASSERT_FALSE(run.err.empty());
  // The first newline is also the last character, which proves there is exactly one line and that
  // it is complete.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(run.err.rfind("keldrav: ", 0), 0u) << run.err;
  for (const std::string& mention : mentions)
    EXPECT_NE(run.err.find(mention), std::string::npos) << mention << " in " << run.err;
}

void expectWholeWav(const std::string& record, std::size_t atLeast) {
  // Stops a short record before the reads at fixed offsets, which would throw from at().
  ASSERT_GE(record.size(), 44u + atLeast);
  // Starts from the highest byte, so the bytes 41 1F 00 00 (hex) give 0x1F41, or 8001.
  const auto little32 = [&record](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(record.at(at + i));
    return value;
  };
  const std::uint32_t data = little32(40);
  // The chunk's size leaves out the pad byte: 8001 bytes of data make a file of 44 + 8001 + 1 =
  // 8046 bytes, and the size at offset 4 is then 8038.
  EXPECT_EQ(record.size(), 44u + data + data % 2);
  EXPECT_EQ(little32(4), record.size() - 8);
}

// A file that cannot be opened reads as empty, the same as one with nothing in it.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string builtDesktopModule() {
  return (fs::path(KELDRAV_BINARY).parent_path() / "keldrav-desktop.so").string();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a run that needs them starts.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Everything that allocates is done before the fork: files, arguments, environment and paths. The
// members are initialized in their declared order, so options_ must stay ahead of dir_ and
// deadline_, which read it. The time limit already runs during this preparation.
Started::Started(RunOptions options)
    : options_(std::move(options)),
      dir_(freshDirectory(options_.runDirectory)),
      deadline_(std::chrono::steady_clock::now() + options_.timeLimit) {
  fs::create_directory(dir_ + "/snapshots");
  std::string binary = KELDRAV_BINARY;
  if (options_.desktopModule) {
    binary = dir_ + "/keldrav";
    fs::copy_file(KELDRAV_BINARY, binary, fs::copy_options::overwrite_existing);
    writeFile(dir_ + "/keldrav-desktop.so", *options_.desktopModule);
  }
  if (options_.unprivileged) {
    // Copies nobody can run and load whatever the permissions of the build directory and the
    // folders above it: the binary, and each library the run preloads.
    binary = readableCopy(KELDRAV_BINARY, dir_);
    for (std::string& setting : options_.environment) {
      // The setting may name the library directly or hand it on through QEMU_SET_ENV. All that
      // follows "LD_PRELOAD=" is taken as one path and replaced by the path of the copy.
      const std::size_t at = setting.find(kPreload);
      if (at != std::string::npos && (at == 0 || setting.starts_with("QEMU_SET_ENV=")))
        setting.replace(at + kPreload.size(), std::string::npos,
                        readableCopy(setting.substr(at + kPreload.size()), dir_));
    }
  }
  const char* launcher = std::getenv("KELDRAV_TEST_LAUNCHER");
  std::vector<std::string> argvWords = words(launcher ? launcher : "");
  argvWords.push_back(binary);
  // The first word is the launcher's, or the binary when there is no launcher. execve does not
  // search PATH, so the search is made here, before the fork.
  argvWords[0] = commandPath(argvWords[0]);
  argvWords.push_back("--video=" + options_.video);
  if (!options_.port.empty())
    argvWords.push_back("--port=" + options_.port);
  // Started elsewhere, the run is told where its own files are.
  const std::string own = options_.currentDirectory.empty() ? "" : dir_ + "/";
  const std::string current = options_.currentDirectory.empty() ? dir_ : options_.currentDirectory;
  argvWords.push_back("--snapshots=" + own + "snapshots");
  if (options_.script) {
    writeFile(dir_ + "/keys.txt", *options_.script);
    argvWords.push_back("--keys=" + own + "keys.txt");
  }
  if (!options_.drive.empty())
    argvWords.push_back("--drive=" + options_.drive);
  if (!options_.record.empty())
    argvWords.push_back("--record=" + options_.record);
  argvWords.insert(argvWords.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<std::string> settings = environmentWith(options_.environment);
  // Taken after the last change to argvWords, as a later push_back could move the strings and
  // leave these pointers dangling.
  const std::vector<char*> argv = pointers(argvWords);
  const std::vector<char*> envp = pointers(settings);

  const std::string stdinPath = dir_ + "/stdin.bin";
  if (options_.input == Input::Text)
    writeFile(stdinPath, options_.stdinText);
  const std::string in = options_.input == Input::Text ? stdinPath : "/dev/null";
  const std::string out = dir_ + "/stdout.txt";
  const std::string err = dir_ + "/stderr.txt";
  // Only root can change to another user; a test already run by an ordinary user keeps that user.
  const bool dropPrivileges = options_.unprivileged && ::geteuid() == 0;

  // Close-on-exec keeps the pipe's own descriptors out of the new program. If it inherited the
  // writing end of its own standard input, it would never see the end of it.
  int pipeEnds[2] = {-1, -1};
  if (options_.input == Input::Pipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
  int outputEnds[2] = {-1, -1};
  if (options_.outputPipe && ::pipe2(outputEnds, O_CLOEXEC) != 0)
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    const int inFd =
        options_.input == Input::Pipe ? pipeEnds[0] : ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int outFd = options_.outputPipe
                          ? outputEnds[1]
                          : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The duplicates on 0, 1 and 2 do not inherit close-on-exec, so they last through execve while
    // the descriptors they came from are closed.
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
        ::dup2(errFd, 2) < 0 || ::chdir(current.c_str()) != 0) {
      ::_exit(kCannotStart);
    }
    // Streams are closed only after all the files are open, since open takes the lowest free
    // number and would otherwise reuse theirs.
    if (options_.input == Input::Closed)
      ::close(0);
    for (const int fd : options_.closedStreams)
      ::close(fd);
    // The limits come after the harness's own opens and before root is given up, while a hard
    // limit can still be raised. With soft and hard equal, an unprivileged run cannot lift them
    // again.
    for (const auto& [resource, value] : options_.limits) {
      const rlimit limit{value, value};
      if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0)
        ::_exit(kCannotStart);
    }
    // The user goes last: without root, the groups could no longer be changed. Setting the real,
    // effective and saved ids leaves no way back.
    if (dropPrivileges && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                           ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(kCannotDropPrivileges);
    }
    // The signals as a shell would start a program in the foreground: default, none held.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      ::signal(signal, SIG_DFL);
    // A blocked mask and ignored signals survive execve, so those of the test runner would
    // otherwise reach the run.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(kCannotStart);
  }
  if (options_.input == Input::Pipe) {
    ::close(pipeEnds[0]);
    input_ = pipeEnds[1];
  }
  // The parent's writing end must go, or the copying thread would never see the end of the pipe
  // and the join would hang.
  if (options_.outputPipe) {
    ::close(outputEnds[1]);
    // Reading all the while keeps the run from blocking on a full pipe. The bytes go to the same
    // stdout.txt that wait() reads in the other case.
    outputCopy_ = std::thread([from = outputEnds[0], out] {
      std::ofstream copy(out, std::ios::binary);
      char bytes[4096];
      ssize_t got = 0;
      // An interrupted read gives -1 and is tried again; the max turns that into a write of no
      // bytes.
      while ((got = ::read(from, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
        copy.write(bytes, std::max<ssize_t>(got, 0));
      ::close(from);
    });
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    // Marks the run as over so that nothing is sent to pid -1, which for kill means every process
    // the test may signal.
    ended_ = true;
    return;
  }
  // The pidfd becomes readable when the process ends, which lets poll wait for the end and for the
  // time limit together.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0)
    ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
  if (!options_.stdinText.empty() && options_.input == Input::Pipe)
    type(options_.stdinText);
}

// A run that was never waited for is killed and reaped here. The join follows, because the copying
// thread finishes only when the pipe's writers are gone, and a thread still joinable at
// destruction would terminate the test program.
Started::~Started() {
  endInput();
  if (!ended_) {
    sendSignal(SIGKILL);
    int waited = 0;
    while (::waitpid(pid_, &waited, 0) < 0 && errno == EINTR) {
    }
  }
  if (outputCopy_.joinable())
    outputCopy_.join();
  if (pidfd_ >= 0)
    ::close(pidfd_);
}

bool Started::sendSignal(int number) const {
  // Once the process is reaped its number may belong to another, hence the check. Until then an
  // ended process keeps its number.
  return !ended_ && ::kill(pid_, number) == 0;
}

bool Started::limit(int resource, rlim_t value) const {
  const rlimit limit{value, value};
  return !ended_ && ::prlimit(pid_, static_cast<__rlimit_resource>(resource), &limit, nullptr) == 0;
}

std::uint64_t Started::addressSpace() const {
  std::istringstream status(readFile("/proc/" + std::to_string(pid_) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:"))
      return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

std::uint64_t Started::readPosition(const std::string& path) const {
  const std::string process = "/proc/" + std::to_string(pid_);
  std::error_code error;
  // The links under /proc show resolved paths, so the given one is resolved too before they are
  // compared.
  const fs::path file = fs::weakly_canonical(path, error);
  for (const auto& entry : fs::directory_iterator(process + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) != file)
      continue;
    std::istringstream info(readFile(process + "/fdinfo/" + entry.path().filename().string()));
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with("pos:"))
        return std::stoull(line.substr(4));
    }
  }
  return 0;
}

int Started::millisecondsLeft() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - std::chrono::steady_clock::now());
  // Never negative, because poll takes a negative timeout as waiting without end.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void Started::type(std::string_view bytes) {
  ASSERT_GE(input_, 0) << "standard input is not a pipe";
  ASSERT_EQ(::write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// May be called again, as the destructor does: the -1 keeps a second call from closing a number
// that something else has since been given.
void Started::endInput() {
  if (input_ >= 0)
    ::close(input_);
  input_ = -1;
}

// Asks the pipe how many bytes are still unread. It is false, not true, when the input is no pipe
// or has been ended.
bool Started::inputTaken() const {
  int unread = 0;
  return input_ >= 0 && ::ioctl(input_, FIONREAD, &unread) == 0 && unread == 0;
}

std::string Started::errSoFar() const {
  return readFile(dir_ + "/stderr.txt");
}

bool Started::waitUntil(const std::function<bool()>& ready) const {
  for (;;) {
    if (ready())
      return true;
    // Waiting on the pidfd serves as the 5 ms pause and breaks off as soon as the process ends.
    pollfd ended{pidfd_, POLLIN, 0};
    // The condition is checked one last time, as it may have come true between the check above and
    // the end. Passing the time limit here kills nothing; that is left to wait() or the
    // destructor.
    if (ended_ || millisecondsLeft() == 0 || ::poll(&ended, 1, 5) > 0)
      return ready();
  }
}

RunResult Started::wait() {
  RunResult result;
  result.dir = dir_;
  // A second wait() gets only the directory, with the other fields at their defaults.
  if (ended_)
    return result;
  for (;;) {
    pollfd ended{pidfd_, POLLIN, 0};
    const int ready = ::poll(&ended, 1, millisecondsLeft());
    if (ready < 0 && errno == EINTR)
      continue;
    // At the limit poll is still asked with a timeout of 0, so a run that has already ended is not
    // counted as timed out. After the kill the code goes on to reap the process and read what it
    // left.
    if (ready == 0) {
      result.timedOut = true;
      ::kill(pid_, SIGKILL);
      ADD_FAILURE() << "keldrav still ran after " << options_.timeLimit.count()
                    << " ms and was killed";
    }
    break;
  }
  int waited = 0;
  while (::waitpid(pid_, &waited, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  // Must come before stdout.txt is read, or the last bytes of the output could be missing.
  if (outputCopy_.joinable())
    outputCopy_.join();  // the pipe ends with the run
  if (WIFSIGNALED(waited)) {
    result.signal = WTERMSIG(waited);
  } else {
    result.status = WEXITSTATUS(waited);
  }
  result.out = readFile(dir_ + "/stdout.txt");
  result.err = readFile(dir_ + "/stderr.txt");
  if (!options_.record.empty()) {
    const fs::path record(options_.record);
    // A relative record name is looked up in the run's own directory.
    result.record = readFile(record.is_absolute() ? record.string() : dir_ + "/" + record.string());
  }
  if (!options_.drive.empty()) {
    std::error_code error;
    // With the error code, a drive that cannot be opened gives an empty map instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(options_.drive, error)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        result.drive[name + "/"];
      } else {
        result.drive[name] = readFile(entry.path().string());
      }
    }
  }
  return result;
}

bool throughLauncher() {
  const char* launcher = std::getenv("KELDRAV_TEST_LAUNCHER");
  // A variable set to nothing counts as no launcher, as in the constructor, where it yields no
  // words.
  return launcher != nullptr && *launcher != '\0';
}

RunResult runKeldrav(const RunOptions& options) {
  Started keldrav(options);
  // With a pipe as input, the run gets stdinText and then the end, so it cannot wait for more
  // keys.
  keldrav.endInput();
  return keldrav.wait();
}

Snapshot RunResult::snapshot(const std::string& name) const {
  return readSnapshot(dir + "/snapshots/" + name + ".txt");
}

std::vector<std::string> RunResult::driveNames() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : drive)
    names.push_back(name);
  return names;
}

Snapshot readSnapshot(const std::string& path) {
  Snapshot snapshot;
  std::ifstream file(path);
  std::string line;
  // A missing file leaves the line empty, so the check below fails the test and the defaults are
  // returned.
  std::getline(file, line);
  EXPECT_EQ(line, "keldrav-screen 1") << path;
  // Null while the settings are read, then the block that takes the rows.
  std::vector<std::string>* rows = nullptr;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    // Inside a block a line is kept whole, blanks included, even if it starts with a word such as
    // "mode". Only "attrs" switches blocks, so the settings must come before the first one.
    if (rows != nullptr && key != "attrs") {
      rows->push_back(line);
      continue;
    }
    if (key == "mode")
      words >> snapshot.mode;
    if (key == "border")
      words >> snapshot.border;
    if (key == "background")
      words >> snapshot.background;
    if (key == "bright")
      words >> snapshot.bright;
    if (key == "palette")
      words >> snapshot.palette;
    if (key == "cursor")
      words >> snapshot.cursorRow >> snapshot.cursorColumn;
    if (key == "chars")
      rows = &snapshot.chars;
    if (key == "attrs")
      rows = &snapshot.attrs;
    if (key == "pixels")
      rows = &snapshot.pixels;
  }
  return snapshot;
}

std::string Snapshot::graphicsRow(int row) const {
  std::string text;
  for (int column = 1; column <= 40; ++column) {
    char found = '?';
    // The search goes up from the blank, and the lowest code wins where two glyphs look alike.
    for (int code = 32; code < 256 && found == '?'; ++code) {
      const Glyph& shape = glyph(static_cast<std::uint8_t>(code));
      bool same = true;
      for (int y = 0; y < 8 && same; ++y) {
        for (int x = 0; x < 8 && same; ++x) {
          // The highest bit is the leftmost pixel: x = 0 shifts by 7, x = 7 by 0.
          const bool set = (shape[y] >> (7 - x)) & 1;
          // Row 2, column 3 covers x 16 to 23 and y 8 to 15. Only colour 3 on 0 counts as text; a
          // cell with another colour matches no glyph.
          same = pixel((column - 1) * 8 + x, (row - 1) * 8 + y) == (set ? 3 : 0);
        }
      }
      if (same)
        found = static_cast<char>(code);
    }
    text.push_back(found);
  }
  return text;
}

}  // namespace keldrav::e2e
