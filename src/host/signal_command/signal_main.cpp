// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal's entry: its arguments to the command, its status to the system.
#include <iostream>
#include <string>
#include <vector>

#include "host/signal_command/signal_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = keldrav::runSignalCommand(arguments, KELDRAV_VERSION, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
