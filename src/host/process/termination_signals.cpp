// The termination-signal handlers: the first signal is noted for the run to end in order and
// wakes its waits, a second ends the process at once and removes an unfinished save's
// temporary file.
#include "host/process/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace keldrav {

namespace {

constexpr std::array kTerminationSignals{SIGINT, SIGTERM, SIGHUP};

// The path of the temporary file being written, a copy owned here. A signal handler takes it,
// so it is a lock-free atomic pointer and never a std::string.
std::atomic<char*> heldPath{nullptr};
static_assert(std::atomic<char*>::is_always_lock_free);

// The signal that came first, and whether the run has been told to end.
std::atomic<int> pendingSignal{0};
std::atomic<bool> runTold{false};
std::atomic<bool> closed{false};
static_assert(std::atomic<int>::is_always_lock_free);

// Readable once the run is asked to end: the handler (or the window's close) writes a byte
// into it, and every wait of the run watches it, whichever thread took the signal.
[[maybe_unused]] int wakeRead = -1;  // the page has no signals to wait for
int wakeWrite = -1;

// How long a record's reader may keep the pipe full once the run is to end.
[[maybe_unused]] constexpr int kGraceMilliseconds = 250;

void wakeWaits() {
  if (wakeWrite >= 0) {
    const char byte = 1;
    (void)!::write(wakeWrite, &byte, 1);  // a full pipe is awake already
  }
}

sigset_t terminationSignals() {
  sigset_t signals;
  ::sigemptyset(&signals);
  for (const int signal : kTerminationSignals)
    ::sigaddset(&signals, signal);
  return signals;
}

// Only async-signal-safe calls: write, unlink, sigaction and raise.
extern "C" void onTerminationSignal(int signal) {
  int none = 0;
  if (pendingSignal.compare_exchange_strong(none, signal)) {
    const int saved = errno;
    wakeWaits();
    errno = saved;
    return;
  }
  if (char* path = heldPath.exchange(nullptr))
    ::unlink(path);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal, &action, nullptr);
  // The signal, held back while this handler runs, takes its default action once it returns.
  ::raise(signal);
}

}  // namespace

void handleTerminationSignals(std::initializer_list<int> signals) {
#ifndef __EMSCRIPTEN__
  int ends[2];
  if (wakeRead < 0 && ::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
#endif
  for (const int signal : signals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    action.sa_mask = terminationSignals();  // one handler at a time
    // Calls go on where they were: the run ends at its next machine access, not in the
    // middle of a write.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

int pendingTerminationSignal() {
  return pendingSignal.load();
}

void endRunOnTerminationSignal() {
  const int signal = pendingSignal.load();
  if (signal != 0 && !runTold.exchange(true))
    throw TerminationRequested{signal};
}

bool waitUntilReadable(int fd) {
#ifdef __EMSCRIPTEN__
  // A page has no termination signals to wait for; a read there never blocks.
  (void)fd;
  return true;
#else
  for (;;) {
    if (pendingTerminationSignal() != 0) {
      endRunOnTerminationSignal();
      return false;
    }
    if (closeAsked())
      return false;
    pollfd ready[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int got = ::poll(ready, 2, -1);
    if (got < 0 && errno != EINTR)
      return true;  // the read tells what is wrong
    if (got > 0 && ready[0].revents != 0)
      return true;
  }
#endif
}

bool waitUntilWritable(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  return true;
#else
  for (;;) {
    const bool ending = runEndAsked();
    pollfd ready[2] = {{fd, POLLOUT, 0}, {ending ? -1 : wakeRead, POLLIN, 0}};
    const int got = ::poll(ready, 2, ending ? kGraceMilliseconds : -1);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 || ready[0].revents != 0)
      return true;  // room, or an error or hang-up that the write tells
    if (ending)
      return false;
  }
#endif
}

void askToClose() {
  closed = true;
  wakeWaits();
}

bool closeAsked() {
  return closed.load();
}

bool runEndAsked() {
  return pendingTerminationSignal() != 0 || closeAsked();
}

bool sleepUnlessRunEnds(std::chrono::nanoseconds time) {
#ifndef __EMSCRIPTEN__
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    if (runEndAsked())
      return false;
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero())
      return true;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(nanoseconds / 1'000'000'000),
                        static_cast<long>(nanoseconds % 1'000'000'000)};
    pollfd wake{wakeRead, POLLIN, 0};
    ::ppoll(&wake, 1, &wait, nullptr);
  }
#else
  (void)time;
  return !runEndAsked();
#endif
}

void endBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal, &action, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the default action of these signals ends the process
}

void holdTemporaryFile(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  delete[] heldPath.exchange(copy);
}

void releaseTemporaryFile(const std::string& path) {
  char* held = heldPath.load();
  if (held != nullptr && path == held && heldPath.compare_exchange_strong(held, nullptr))
    delete[] held;
}

TerminationSignalsHeld::TerminationSignalsHeld() {
  const sigset_t signals = terminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace keldrav
