// SPDX-License-Identifier: GPL-2.0-or-later
// The signal's formats given to the page's script, made by the same code as keldrav-signal's:
// a file of drive C: as CSV, WAV or .arb, another tool's file as a signal file, and the
// harmonics of the pass being played.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A file of drive C: (a signal file, as the program loads it) as the file out, of the format
// its extension names, with passes passes where the format holds several. 1 when it is made
// (keldrav_signal_made), 0 when it is refused (keldrav_signal_refusal).
int keldrav_signal_export(const char* name, const std::uint8_t* bytes, std::size_t size,
                          const char* out, unsigned passes);
// 1 when a file of this name is another tool's, which convert makes a signal file of (a CSV,
// a WAV, headerless bytes, an .arb file), 0 for a signal file.
int keldrav_signal_converts(const char* name);
// Another tool's file as the signal file that convert makes of it: 1 when it is made
// (keldrav_signal_made), 0 when it is refused (keldrav_signal_refusal).
int keldrav_signal_import(const char* name, const std::uint8_t* bytes, std::size_t size);
// The file the last export or import made, and its size.
const std::uint8_t* keldrav_signal_made();
std::size_t keldrav_signal_made_size();
// Why the last export or import was refused: the line keldrav-signal prints after its name.
const char* keldrav_signal_refusal();
// The most passes a WAV of the page holds, and the passes of about a second at the port's rate.
unsigned keldrav_signal_most_passes();
unsigned keldrav_signal_second_passes();
// The harmonics of a pass of 299 bytes at the port's rate: the fundamental's frequency, then
// the dB of harmonics 1 to 20 against it (-Infinity where either is 0); null for another count.
const double* keldrav_pass_harmonics(const std::uint8_t* pass, std::size_t count);
}
