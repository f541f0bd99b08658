// The termination signals (SIGINT, SIGTERM, SIGHUP). The first one asks the run to end in
// order: the program's next key check, port write or console access ends it, so that a save
// finishes or is abandoned cleanly and the record file gets every byte and a right header;
// then the same signal ends the process as it would have at once. A second one ends the
// process at once, after removing the temporary file of a save being written.
#pragma once

#include <signal.h>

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

  // The signal mask from before, for a wait that lets the signals through.
  [[nodiscard]] const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace keldrav
