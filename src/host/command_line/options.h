// SPDX-License-Identifier: GPL-2.0-or-later
// The host's command line: keldrav itself takes no arguments; these configure the host, and a
// signal file given is loaded as a person would load it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/gpio_lines.h"
#include "host/process/start_result.h"

namespace keldrav {

struct Options {
  enum class Video { Window, None };
  Video video = Video::Window;
  std::optional<std::string> keysFile;  // --keys: the keyboard is this key script
  std::string snapshotsDir = ".";       // --snapshots
  // --screenshots: where PrtSc writes; unset, the pictures folder for --desktop, else "."
  std::optional<std::string> screenshotsDir;
  std::optional<std::string> port;        // --port: a ppdev device, "none", or unset (default)
  std::optional<GpioLines> gpioPort;      // --port=CHIP:LINES: the port on GPIO lines instead
  std::optional<std::string> recordFile;  // --record: raw, or WAV when it ends in .wav
  bool audio = false;                     // --audio
  unsigned volume = 50;                   // --volume: the sound card's level, in percent
  std::optional<unsigned> rate;           // --rate: bytes per second
  bool timingReport = false;              // --timing-report
  // --drive: the directory that is drive C:; unset, the signal file's folder, the documents
  // folder's keldrav for --desktop, else "."
  std::optional<std::string> driveDir;
  bool stdoutConsole = false;           // --stdout-console
  std::optional<int> scale;             // --scale; unset: the largest that fits
  bool fullscreen = false;              // --fullscreen
  bool desktop = false;                 // --desktop: started from the desktop menu
  std::optional<std::string> openFile;  // the signal file to load and play at once
  bool help = false;
  bool version = false;
};

// A parsed command line, or the usage error that names what is wrong with it. Options take
// --name=value or --name value; a flag given a value is refused. Writes nothing and touches
// no file.
StartResult<Options> parseOptions(int argc, const char* const* argv);

std::string usageText();

// One long option as the parser knows it: its name after "--", and whether it takes a value.
struct OptionSpelling {
  std::string_view name;
  bool takesValue = false;
};

// Every long option the parser takes. --help, the man page, the bash completion and the README
// are checked against this list, so that none of them leaves out an option or keeps an old one.
std::vector<OptionSpelling> knownOptions();

}  // namespace keldrav
