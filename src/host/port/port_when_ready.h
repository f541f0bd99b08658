// SPDX-License-Identifier: GPL-2.0-or-later
// The port sinks of a run, started when the run is ready for them (headless at once, in a
// window once it is open, so that a display that cannot be used leaves the record file of an
// earlier run as it was). While a signal file is being opened they are held back from the
// machine.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/machine/host_machine.h"
#include "host/port/port_output.h"
#include "host/port/port_start.h"
#include "host/port/port_status.h"
#include "host/process/start_result.h"

namespace keldrav {

class PortWhenReady {
 public:
  PortWhenReady(PortSettings settings, PortEnvironment environment, HostMachine& host,
                bool heldBack);

  // Starts the sinks; they name themselves in their lines.
  std::optional<StartError> operator()();
  // The port hears the machine from now on.
  void release();
  // Where the bytes go and what plays, for the window's title; nothing before the start.
  std::string statusText();

 private:
  PortSettings settings_;
  PortEnvironment environment_;
  HostMachine& host_;
  bool heldBack_;
  std::unique_ptr<PortOutput> port_;
  std::optional<PortStatus> status_;
};

}  // namespace keldrav
