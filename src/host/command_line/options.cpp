// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing the host's command line with getopt_long.
#include "host/command_line/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>
#include <variant>
#include <vector>

namespace keldrav {

namespace {

// The value getopt_long gives for each option; -h is the one short form.
enum OptionCode : int {
  kHelp = 'h',
  // Long-only codes start at 256, above any character value, so none can be mistaken for a short
  // option's letter or for the '?' and ':' that getopt_long returns on a refusal. Only --help
  // borrows a letter, so that it and -h reach the same case in take.
  kVideo = 256,
  kKeys,
  kSnapshots,
  kScreenshots,
  kPort,
  kRecord,
  kAudio,
  kVolume,
  kRate,
  kTimingReport,
  kDrive,
  kStdoutConsole,
  kScale,
  kFullscreen,
  kDesktop,
  kVersion,
};

// With a null flag pointer, getopt_long returns the entry's code instead of storing it somewhere.
// The entry with the null name ends the table both for getopt_long and for the loops below, so it
// has to stay last. A new option needs a code above, a case in take and a line in usageText.
constexpr option kLongOptions[] = {
    {"video", required_argument, nullptr, kVideo},
    {"keys", required_argument, nullptr, kKeys},
    {"snapshots", required_argument, nullptr, kSnapshots},
    {"screenshots", required_argument, nullptr, kScreenshots},
    {"port", required_argument, nullptr, kPort},
    {"record", required_argument, nullptr, kRecord},
    {"audio", no_argument, nullptr, kAudio},
    {"volume", required_argument, nullptr, kVolume},
    {"rate", required_argument, nullptr, kRate},
    {"timing-report", no_argument, nullptr, kTimingReport},
    {"drive", required_argument, nullptr, kDrive},
    {"stdout-console", no_argument, nullptr, kStdoutConsole},
    {"scale", required_argument, nullptr, kScale},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"desktop", no_argument, nullptr, kDesktop},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Returns null for a code outside the table, such as 0 or the letter of an unknown short option.
// refusal relies on that to tell its cases apart.
const option* optionWithCode(int code) {
  for (const option* entry = kLongOptions; entry->name != nullptr; ++entry) {
    if (entry->val == code)
      return entry;
  }
  return nullptr;
}

// The argument is an option of keldrav's, in full or abbreviated, with or without a value.
bool namesAnOption(std::string_view argument) {
  if (argument == "-h")
    return true;
  // A lone "--" is getopt's end-of-options mark and a lone "-" is an ordinary value, so neither
  // counts as an option's name.
  if (!argument.starts_with("--") || argument.size() == 2)
    return false;
  // For "--rate=5" the '=' is at 6, which leaves four characters, "rate". Without a '=' the count
  // stays huge and substr takes the rest of the argument.
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  for (const option* entry = kLongOptions; entry->name != nullptr; ++entry) {
    // An empty name, from an argument like "--=x", would otherwise be a prefix of the first entry
    // and pass as an option.
    if (!name.empty() && std::string_view(entry->name).starts_with(name))
      return true;
  }
  return false;
}

std::optional<unsigned> wholeNumber(std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads an unsigned number without a sign or leading blanks, and reports empty or
  // overflowing text as an error. The end check refuses a tail: "50%" stops at the '%', short of
  // the end. Both bounds are themselves accepted.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Why getopt_long refused the argument: a flag given a value, an option without its value, an
// abbreviation of several options, or no option at all.
std::string refusal(int result, int code, std::string_view argument) {
  const std::string name(argument.substr(0, argument.find('=')));
  // A code found in the table means the option was recognised and only its value is wrong: ':'
  // stands for a missing one, '?' for one given to a flag.
  if (const option* entry = optionWithCode(code)) {
    const std::string known = std::string("--") + entry->name;
    return result == ':' ? "option " + known + " needs a value"
                         : "option " + known + " takes no value";
  }
  // An unknown short option arrives as its own letter. For a long name that matches no option, or
  // several, the code is 0 and the name itself has to be examined.
  if (code != 0)
    return std::string("unknown option '-") + static_cast<char>(code) + "' (see --help)";
  if (name.starts_with("--") && name.size() > 2) {
    std::string candidates;
    for (const option* entry = kLongOptions; entry->name != nullptr; ++entry) {
      if (std::string_view(entry->name).starts_with(name.substr(2)))
        candidates += std::string(candidates.empty() ? "" : ", ") + "--" + entry->name;
    }
    // No option name holds a comma, so one appears only when at least two candidates were joined.
    // "--s" lists --snapshots, --screenshots, --stdout-console and --scale.
    if (candidates.find(',') != std::string::npos)
      return "option '" + name + "' is ambiguous: " + candidates;
  }
  return "unknown option '" + std::string(argument) + "' (keldrav takes no arguments; see --help)";
}

// Takes one option's value into the options, or gives why it is refused.
std::optional<std::string> take(int code, const std::string& value, Options& options) {
  // "--drive=" does count as having a value for getopt_long, an empty one, so it is refused here.
  // Flags also arrive with an empty value, hence the check of has_arg.
  if (const option* entry = optionWithCode(code);
      entry != nullptr && entry->has_arg == required_argument && value.empty()) {
    return std::string("option --") + entry->name + " needs a value";
  }
  switch (code) {
    case kVideo:
      if (value == "window") {
        options.video = Options::Video::Window;
      } else if (value == "none") {
        options.video = Options::Video::None;
      } else {
        return "--video must be window or none, not '" + value + "'";
      }
      break;
    case kKeys:
      options.keysFile = value;
      break;
    case kSnapshots:
      options.snapshotsDir = value;
      break;
    case kScreenshots:
      options.screenshotsDir = value;
      break;
    case kPort:
      options.port = value;
      // The last --port wins. Without the reset, "--port=none" after a GPIO form would leave the
      // earlier lines set beside the new value.
      options.gpioPort.reset();
      if (isGpioPort(value)) {
        auto lines = parseGpioLines(value);
        if (auto* problem = std::get_if<std::string>(&lines))
          return "--port: " + *problem;
        options.gpioPort = std::get<GpioLines>(std::move(lines));
      }
      break;
    case kRecord:
      options.recordFile = value;
      break;
    case kAudio:
      options.audio = true;
      break;
    case kVolume:
      // The condition tests whether a number was read, not whether it is nonzero, so a volume of 0
      // is accepted.
      if (auto volume = wholeNumber(value, 0, 100)) {
        options.volume = *volume;
      } else {
        return "--volume must be a whole percentage from 0 to 100, not '" + value + "'";
      }
      break;
    case kRate:
      options.rate = wholeNumber(value, 1, 10'000'000);
      if (!options.rate)
        return "--rate must be a whole number of bytes per second, not '" + value + "'";
      break;
    case kTimingReport:
      options.timingReport = true;
      break;
    case kDrive:
      options.driveDir = value;
      break;
    case kStdoutConsole:
      options.stdoutConsole = true;
      break;
    case kScale:
      if (auto scale = wholeNumber(value, 1, 16)) {
        options.scale = static_cast<int>(*scale);
      } else {
        return "--scale must be a whole number from 1 to 16, not '" + value + "'";
      }
      break;
    case kFullscreen:
      options.fullscreen = true;
      break;
    case kDesktop:
      options.desktop = true;
      break;
    case kHelp:
      options.help = true;
      break;
    case kVersion:
      options.version = true;
      break;
  }
  return std::nullopt;
}

}  // namespace

// Stops at the first problem and returns it in place of the options. --help and --version only set
// their flags, so a bad option after them is still refused. getopt_long keeps its state in
// globals, so two threads must not parse at once.
StartResult<Options> parseOptions(int argc, const char* const* argv) {
  // getopt_long wants writable strings; it gets copies, so the caller's stay as they were.
  std::vector<std::string> copies(argv, argv + argc);
  // These pointers lead into the strings of copies, which must not grow or change from here on.
  // The closing null matches the argv that main receives.
  std::vector<char*> arguments;
  for (std::string& copy : copies)
    arguments.push_back(copy.data());
  arguments.push_back(nullptr);

  Options options;
  optind = 0;  // a fresh scan, whatever an earlier one left
  opterr = 0;  // refusals become the usage error's line, not getopt's own text
  // Options may come before and after the signal file; getopt_long moves the file to the end.
  for (;;) {
    // The leading ':' in the short options makes a missing value come back as ':' rather than '?',
    // the difference refusal goes by.
    const int result = getopt_long(argc, arguments.data(), ":h", kLongOptions, nullptr);
    if (result == -1)
      break;
    if (result == '?' || result == ':')
      return usageError(refusal(result, optopt, copies[optind - 1]));
    // A value given as the next argument that names one of the options was most likely
    // forgotten: "--record --rate=5" would make a file named --rate=5.
    const bool separate = optarg != nullptr && optarg == arguments[optind - 1];
    // The test compares addresses, not text. In "--record --rate=5" the value is the whole next
    // argument and is refused; in "--record=--rate=5" it begins inside the option's own argument
    // and is taken as a file name. A value such as --foo, which names no option, passes either
    // way.
    if (separate && namesAnOption(optarg)) {
      const std::string name = std::string("--") + optionWithCode(result)->name;
      return usageError("option " + name + " needs a value, not the option '" + optarg + "' (" +
                        name + "=VALUE takes it as a value)");
    }
    if (auto problem = take(result, optarg != nullptr ? optarg : "", options))
      return usageError(*problem);
  }
  // What is left is the signal file to open, at most one.
  if (optind < argc)
    options.openFile = arguments[optind];
  // The names are read from arguments, since getopt_long reorders that array and not copies.
  // "a.txt --audio b.txt" becomes "--audio a.txt b.txt" with optind at 2, so b.txt is the one
  // refused.
  if (optind + 1 < argc) {
    return usageError("unexpected argument '" + std::string(arguments[optind + 1]) +
                      "' (keldrav opens one signal file; see --help)");
  }
  return options;
}

// The names are views of the table's string literals, so they stay valid for the whole run.
std::vector<OptionSpelling> knownOptions() {
  std::vector<OptionSpelling> spellings;
  for (const option* entry = kLongOptions; entry->name != nullptr; ++entry)
    spellings.push_back({entry->name, entry->has_arg == required_argument});
  return spellings;
}

// The defaults and ranges here are written out by hand. A change to those in Options or to the
// limits in take has to be repeated in this text.
std::string usageText() {
  return "Usage: keldrav [OPTION]... [SIGNAL.TXT]\n"
         "The signal generator: draw a waveform with the numeric keypad, play it out of the\n"
         "parallel port byte by byte, save and load it as a text file. With a signal file\n"
         "(a DOS name, 8.3), drive C: is its folder and the file is loaded and played at once.\n"
         "\n"
         "  --video=window|none   an SDL2 window (default), or headless for scripts and tests\n"
         "  --keys=FILE           the keyboard is this key script; standard input is ignored\n"
         "  --snapshots=DIR       where the key script's snap writes (default: .)\n"
         "  --screenshots=DIR     where PrtSc and F12 save the window's picture\n"
         "                        (default: .)\n"
         "  --port=DEVICE|none    the ppdev device of the real port (default: /dev/parport0\n"
         "                        when it opens; else the window plays on the sound card);\n"
         "                        a device with a ':' in its name is given as a path, ./a:b\n"
         "  --port=CHIP:LINES     the port on eight GPIO lines of a chip: its node and the\n"
         "                        lines of D0 to D7, as gpiochip0:5,6,13,19,26,16,20,21\n"
         "  --record=FILE         also write every port byte to FILE (a WAV file for *.wav,\n"
         "                        standard output for -)\n"
         "  --audio               also play the port bytes on the sound card\n"
         "  --volume=PERCENT      the sound card's level, 0 to 100 (default 50); the port\n"
         "                        and the record always get the exact bytes\n"
         "  --rate=HZ             pace the port stream at HZ bytes per second\n"
         "  --timing-report       at the end, one line on how the paced bytes kept time:\n"
         "                        the rate kept and their lateness at p50, p99, p99.9, max\n"
         "  --drive=DIR           the directory that is drive C: (default: .)\n"
         "  --stdout-console      count standard output as the console\n"
         "  --scale=N             window size: the 640x400 picture N times, shown at 4:3\n"
         "                        (default: the largest that fits the screen)\n"
         "  --fullscreen          start in fullscreen\n"
         "  --desktop             as the desktop menu starts it: drive C: is the documents\n"
         "                        folder's keldrav (made when missing) and PrtSc saves into\n"
         "                        the pictures folder, unless --drive or --screenshots say\n"
         "                        otherwise; standard output counts as the console\n"
         "  -h, --help, --version\n"
         "Options take --name=value or --name value.\n"
         "\n"
         "In the window, Alt+Enter toggles fullscreen and PrtSc saves a PNG of the screen\n"
         "(1280x960, the picture at 4:3); so does F12, where the desktop keeps PrtSc. The\n"
         "title says for a few seconds where a picture or a saved file went, and when the\n"
         "keypad is used with Num Lock off.\n"
         "\n"
         "Exit status: 0 normal end, the error number after a run-time error, 130 after a\n"
         "break, 2 for a bad option, a missing directory, a bad key script or a signal file\n"
         "that cannot be opened, 255 when a device or the display cannot be started or\n"
         "kept.\n";
}

}  // namespace keldrav
