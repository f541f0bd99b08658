// The termination-signal handlers that remove an unfinished save's temporary file.
#include "host/drive/interrupted_save.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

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

// Only async-signal-safe calls: unlink and raise.
extern "C" void removeHeldFileAndEnd(int signal) {
  if (char* path = heldPath.exchange(nullptr))
    ::unlink(path);
  // SA_RESETHAND has put the default action back; the signal, held back while this handler
  // runs, takes it as soon as the handler returns.
  ::raise(signal);
}

}  // namespace

void removeSavesOnSignals(std::initializer_list<int> signals) {
  for (const int signal : signals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = removeHeldFileAndEnd;
    action.sa_mask = terminationSignals();  // one handler at a time
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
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
