// Parsing the host's command line.
#include "host/command_line/options.h"

#include <charconv>
#include <string_view>

namespace keldrav {

namespace {

std::optional<unsigned> positiveNumber(std::string_view text, unsigned limit) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

StartResult<Options> parseOptions(int argc, const char* const* argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string value(hasValue ? argument.substr(equals + 1) : std::string_view());
    auto needsValue = [&]() -> std::optional<std::string> {
      if (!hasValue || value.empty())
        return "option " + std::string(name) + " needs a value";
      return std::nullopt;
    };
    auto takesNoValue = [&]() -> std::optional<std::string> {
      if (hasValue)
        return "option " + std::string(name) + " takes no value";
      return std::nullopt;
    };
    std::optional<std::string> problem;
    if (name == "--video") {
      if (value == "window") {
        options.video = Options::Video::Window;
      } else if (value == "none") {
        options.video = Options::Video::None;
      } else {
        problem = "--video must be window or none, not '" + value + "'";
      }
    } else if (name == "--keys") {
      if (!(problem = needsValue()))
        options.keysFile = value;
    } else if (name == "--snapshots") {
      if (!(problem = needsValue()))
        options.snapshotsDir = value;
    } else if (name == "--port") {
      if (!(problem = needsValue()))
        options.port = value;
    } else if (name == "--record") {
      if (!(problem = needsValue()))
        options.recordFile = value;
    } else if (name == "--audio") {
      if (!(problem = takesNoValue()))
        options.audio = true;
    } else if (name == "--rate") {
      if (!(problem = needsValue())) {
        options.rate = positiveNumber(value, 10'000'000);
        if (!options.rate)
          problem = "--rate must be a whole number of bytes per second, not '" + value + "'";
      }
    } else if (name == "--drive") {
      if (!(problem = needsValue()))
        options.driveDir = value;
    } else if (name == "--stdout-console") {
      if (!(problem = takesNoValue()))
        options.stdoutConsole = true;
    } else if (name == "--scale") {
      if (!(problem = needsValue())) {
        const std::optional<unsigned> scale = positiveNumber(value, 16);
        if (scale) {
          options.scale = static_cast<int>(*scale);
        } else {
          problem = "--scale must be a whole number from 1 to 16, not '" + value + "'";
        }
      }
    } else if (name == "--fullscreen") {
      if (!(problem = takesNoValue()))
        options.fullscreen = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else {
      problem =
          "unknown option '" + std::string(argument) + "' (keldrav takes no arguments; see --help)";
    }
    if (problem)
      return usageError(*problem);
  }
  return options;
}

std::string usageText() {
  return "Usage: keldrav [OPTION]...\n"
         "The signal generator: draw a waveform with the numeric keypad, play it out of the\n"
         "parallel port byte by byte, save and load it as a text file.\n"
         "\n"
         "  --video=window|none   an SDL2 window (default), or headless for scripts and tests\n"
         "  --keys=FILE           the keyboard is this key script; standard input is ignored\n"
         "  --snapshots=DIR       where the key script's snap writes (default: .)\n"
         "  --port=DEVICE|none    the ppdev device of the real port (default: /dev/parport0\n"
         "                        when it can be opened)\n"
         "  --record=FILE         also write every port byte to FILE (a WAV file for *.wav)\n"
         "  --audio               also play the port bytes on the sound card\n"
         "  --rate=HZ             pace the port stream at HZ bytes per second\n"
         "  --drive=DIR           the directory that is drive C: (default: .)\n"
         "  --stdout-console      count standard output as the console\n"
         "  --scale=N             window size, N times 640x480 / 2 (default 3)\n"
         "  --fullscreen          start in fullscreen (Alt+Enter toggles)\n"
         "  --help, --version\n"
         "\n"
         "Exit status: 0 normal end, the error number after a run-time error, 130 after a\n"
         "break, 2 for a bad option or key script, 255 when a device cannot be started.\n";
}

}  // namespace keldrav
