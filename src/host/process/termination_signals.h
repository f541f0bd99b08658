// SPDX-License-Identifier: GPL-2.0-or-later
// The termination signals (SIGINT, SIGTERM, SIGHUP). The first one asks the run to end in
// order (end_request.h): the program's next key check, port write, file read or console access
// ends it, so that a save finishes or is abandoned cleanly and the record file gets every byte
// and a right header; then the same signal ends the process as it would have at once. A second
// one ends the process at once, after removing the temporary file of a save being written.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <string>

namespace keldrav {

// Handles these signals from now on; one the process was started ignoring stays ignored.
void handleTerminationSignals(std::initializer_list<int> signals);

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
