// The termination signals (SIGINT, SIGTERM, SIGHUP). The first one asks the run to end in
// order: the program's next key check, port write or console access ends it, so that a save
// finishes or is abandoned cleanly and the record file gets every byte and a right header;
// then the same signal ends the process as it would have at once. A second one ends the
// process at once, after removing the temporary file of a save being written. Whatever thread
// the signal lands on, every wait of the run (for input, for a reader of the record, for the
// next paced byte) ends with it; the window's close ends those waits the same way.
#pragma once

#include <signal.h>

#include <chrono>
#include <initializer_list>
#include <string>

namespace keldrav {

// Handles these signals from now on; one the process was started ignoring stays ignored.
void handleTerminationSignals(std::initializer_list<int> signals);

// The termination signal that came and waits for the run to end; 0 when none came.
int pendingTerminationSignal();

// Thrown through the program, once, at its first machine access after a termination signal.
struct TerminationRequested {
  int signal;
};
void endRunOnTerminationSignal();

// Waits until fd has something to read (or its end), the way a termination signal can end:
// the wait is then the machine access that ends the run. False when a signal came and the run
// already knows it, so nothing more should be waited for.
bool waitUntilReadable(int fd);

// Waits until fd can take bytes. False once the run is asked to end and fd stays full for a
// moment more: a reader that stopped reading does not hold the end of the run.
bool waitUntilWritable(int fd);

// The window was closed: every wait ends and every key check finds the close. Thread-safe.
void askToClose();
bool closeAsked();

// A termination signal came or the window was closed: the run is to end.
bool runEndAsked();

// Sleeps for the time, or less when the run is asked to end; false then.
bool sleepUnlessRunEnds(std::chrono::nanoseconds time);

// Ends the process by the signal, with its default action, as if no handler had been there.
[[noreturn]] void endBySignal(int signal);

// The temporary file of the save being written, which the handlers remove; one at a time.
void holdTemporaryFile(const std::string& path);
void releaseTemporaryFile(const std::string& path);

// Holds back SIGINT, SIGTERM and SIGHUP in this thread while it lives, so that a temporary
// file and the handlers' note of it come and go together.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld();
  ~TerminationSignalsHeld();
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace keldrav
