// SPDX-License-Identifier: GPL-2.0-or-later
// Starting the port's sinks from the settings: the port (GPIO lines, ppdev, or the default
// device when it is there), the record file, the sound card, and the pacer, in one PortOutput;
// the one notice of a start without the default port.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/command_line/gpio_lines.h"
#include "host/machine/port_sink.h"
#include "host/port/gpio_port.h"
#include "host/port/port_clock.h"
#include "host/port/port_output.h"
#include "host/port/ppdev_port.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

// The sound card at a rate and volume, or why it does not open.
using SoundCardOpener = std::function<StartResult<std::unique_ptr<PortSink>>(
    unsigned rate, unsigned volume, Warnings warnings)>;

// Where the port's bytes are asked to go, and at what pace.
struct PortSettings {
  std::optional<std::string> port;        // a ppdev device, "none", or unset: the default
  std::optional<GpioLines> gpioPort;      // the port on GPIO lines instead
  std::optional<std::string> recordFile;  // raw, or WAV when it ends in .wav
  bool audio = false;                     // the sound card as a sink of its own
  unsigned volume = 50;                   // the sound card's level, in percent
  std::optional<unsigned> rate;           // bytes per second
  bool timingReport = false;              // one line at the end on how the bytes kept time
  // A person at the window, who hears the signal when no port is there and no record or
  // sound card was asked for.
  bool inWindow = false;
};

// What openPortOutput takes from the machine; tests replace the parts.
struct PortEnvironment {
  std::function<std::unique_ptr<PpdevSystem>()> ppdevSystem = linuxPpdevSystem;
  std::function<std::unique_ptr<GpioSystem>()> gpioSystem = linuxGpioSystem;
  std::function<std::unique_ptr<PortClock>()> clock = steadyPortClock;
  // The sound card lives with the window in the desktop module, which the entry loads only
  // when it is used; none here means that this run has no sound card.
  SoundCardOpener soundCard;
  std::ostream* diagnostics = nullptr;  // notices and warnings; null: standard error
};

// Opens the sinks that the settings ask for: the port (the GPIO lines of --port=CHIP:LINES, the
// ppdev device of --port, or /dev/parport0 when it can be opened, else none with one notice), the
// record file, the sound card, and the pacer. A window with no port, no --record and no --audio
// plays on the sound card instead, or, with no card either, paces the stream at the rate; its
// notice says which. Gives the start-up error when a requested device cannot be opened.
StartResult<std::unique_ptr<PortOutput>> openPortOutput(const PortSettings& settings);
StartResult<std::unique_ptr<PortOutput>> openPortOutput(const PortSettings& settings,
                                                        const PortEnvironment& environment);

}  // namespace keldrav
