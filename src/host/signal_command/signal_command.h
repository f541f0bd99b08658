// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal: a signal file measured (info), converted to and from the files of other
// tools (convert) and drawn (plot), each file read as the program's load reads it and each
// output written beside itself and put in place only once whole.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace keldrav {

// The exit statuses besides 0.
inline constexpr int kSignalOutputFailed = 1;  // OUT could not be written; nothing replaced
inline constexpr int kSignalRefused = 2;       // a bad argument or an input refused

// Runs the command on its arguments (the program's name left out): what it prints goes to out,
// the one line of a refusal to err. The exit status.
int runSignalCommand(const std::vector<std::string>& arguments, const std::string& version,
                     std::ostream& out, std::ostream& err);

// The --help text.
std::string signalCommandHelp();

// The options the command takes, as "--name", each verb's and --help and --version.
std::vector<std::string> signalCommandOptions();

}  // namespace keldrav
