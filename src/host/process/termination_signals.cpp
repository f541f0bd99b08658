// SPDX-License-Identifier: GPL-2.0-or-later
// The termination-signal handlers: the first signal is noted for the run to end in order, a
// second ends the process at once and removes an unfinished save's temporary file.
#include "host/process/termination_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "host/process/end_request.h"

namespace keldrav {

namespace {

constexpr std::array kTerminationSignals{SIGINT, SIGTERM, SIGHUP};

// The path of the temporary file being written, a copy owned here. A signal handler takes it,
// so it is a lock-free atomic pointer and never a std::string.
std::atomic<char*> heldPath{nullptr};
static_assert(std::atomic<char*>::is_always_lock_free);

sigset_t terminationSignals() {
  sigset_t signals;
  ::sigemptyset(&signals);
  for (const int signal : kTerminationSignals)
    ::sigaddset(&signals, signal);
  return signals;
}

// Only async-signal-safe calls: write, unlink, sigaction and raise.
extern "C" void onTerminationSignal(int signal) {
  if (noteTerminationSignal(signal))
    return;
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
  prepareRunEndWaits();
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
