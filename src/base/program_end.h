// SPDX-License-Identifier: GPL-2.0-or-later
// The end of the program, thrown from wherever it happens and caught at the program entry, so
// that open files are closed by their owners and the host can tear down in order.
#pragma once

namespace keldrav {

// The exit status of a break (Ctrl-C or Ctrl-Break) in an answer line.
inline constexpr int kBreakStatus = 130;

struct ProgramEnd {
  int status = 0;  // the process exit status
  // "Hit any key to return to system", when both streams are the console
  bool closingPrompt = false;
  friend bool operator==(const ProgramEnd&, const ProgramEnd&) = default;
};

}  // namespace keldrav
