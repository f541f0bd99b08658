// The host's command line: keldrav itself takes no arguments, these only configure the host.
#pragma once

#include <optional>
#include <string>

#include "host/machine/start_result.h"

namespace keldrav {

struct Options {
  enum class Video { Window, None };
  Video video = Video::Window;
  std::optional<std::string> keysFile;    // --keys: the keyboard is this key script
  std::string snapshotsDir = ".";         // --snapshots
  std::optional<std::string> port;        // --port: a ppdev device, "none", or unset (default)
  std::optional<std::string> recordFile;  // --record: raw, or WAV when it ends in .wav
  bool audio = false;                     // --audio
  std::optional<unsigned> rate;           // --rate: bytes per second
  std::string driveDir = ".";             // --drive: the directory that is drive C:
  bool stdoutConsole = false;             // --stdout-console
  int scale = 3;                          // --scale
  bool fullscreen = false;                // --fullscreen
  bool help = false;
  bool version = false;
};

// A parsed command line, or the usage error that names what is wrong with it.
StartResult<Options> parseOptions(int argc, const char* const* argv);

std::string usageText();

}  // namespace keldrav
