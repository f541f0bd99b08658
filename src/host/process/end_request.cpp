// SPDX-License-Identifier: GPL-2.0-or-later
// The run's end, as asked, and the waits that end with it: each watches a pipe that the
// termination signal's handler or the window's close writes a byte into.
#include "host/process/end_request.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace keldrav {

namespace {

// The signal that came first, and whether the run has been told to end.
std::atomic<int> pendingSignal{0};
std::atomic<bool> runTold{false};
std::atomic<bool> closed{false};
static_assert(std::atomic<int>::is_always_lock_free);

// Readable once the run is asked to end.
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

}  // namespace

void prepareRunEndWaits() {
#ifndef __EMSCRIPTEN__
  int ends[2];
  if (wakeRead < 0 && ::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
#endif
}

bool noteTerminationSignal(int signal) {
  int none = 0;
  if (!pendingSignal.compare_exchange_strong(none, signal))
    return false;
  const int saved = errno;
  wakeWaits();
  errno = saved;
  return true;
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

}  // namespace keldrav
