// A save cut short by a termination signal leaves no temporary file: the handlers remove the
// one being written, then the signal ends the process as it would have without them.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <string>

namespace keldrav {

// Handles these signals (SIGINT, SIGTERM, SIGHUP) from now on; one the process was started
// ignoring stays ignored.
void removeSavesOnSignals(std::initializer_list<int> signals);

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
