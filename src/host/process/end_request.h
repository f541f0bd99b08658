// SPDX-License-Identifier: GPL-2.0-or-later
// The run asked to end: by a termination signal, noted by its handler, or by the window's
// close. Whatever thread the signal lands on, every wait of the run (for input, for a reader
// of the record, for the next paced byte) ends with it.
#pragma once

#include <chrono>

namespace keldrav {

// Readies the waits to end when the run is asked to: before the first signal can be noted.
void prepareRunEndWaits();

// Notes the termination signal that came and wakes the run's waits; false when one came
// before, which this one does not replace. Async-signal-safe, for the signal's handler.
bool noteTerminationSignal(int signal);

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

}  // namespace keldrav
