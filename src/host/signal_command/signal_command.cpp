// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal's verbs, options and files.
#include "host/signal_command/signal_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/float_environment.h"
#include "host/drive/safe_save.h"
#include "host/picture_files/png_file.h"
#include "host/signal_formats/converted_file.h"
#include "host/signal_formats/signal_analysis.h"
#include "host/signal_formats/signal_conversion.h"
#include "host/signal_formats/signal_plot.h"
#include "host/signal_formats/signal_text_source.h"

namespace keldrav {

namespace {

// The upper bounds setOption allows for --rate and --passes; a greater number is refused, not cut
// down to them.
constexpr unsigned kHighestRate = 10'000'000;
constexpr unsigned kMostPasses = 1'000'000;

// A refusal on its way to its one line: what it names and why, and the status.
struct Refusal {
  // The text without the program's name, which runSignalCommand puts before it when it prints the
  // line.
  std::string line;
  int status = kSignalRefused;
};

// Leaves by an exception, so a caller needs no return after it and the destructors on the way
// close open files. runSignalCommand catches the Refusal and turns it into the exit status.
[[noreturn]] void refuse(const std::string& line, int status = kSignalRefused) {
  throw Refusal{line, status};
}

// Names the file as the user wrote it, then the cause. Failures to write OUT pass
// kSignalOutputFailed; the default status is for bad input.
[[noreturn]] void refuseFile(const std::string& path, const std::string& cause,
                             int status = kSignalRefused) {
  refuse(path + ": " + cause, status);
}

enum class Verb : std::uint8_t { Info, Convert, Plot };

// What parse makes of the arguments. Its count of files is checked before it is returned, so info
// may use files[0], and convert and plot files[1] too, without a test.
struct Settings {
  Verb verb = Verb::Info;
  std::vector<std::string> files;
  // Its rate is used by info and plot as well, for the analysis; the other export options are
  // accepted for convert alone.
  ExportSettings exported;
  // Stays Bytes for info and plot, as --levels belongs to convert.
  Levels levels = Levels::Bytes;
  bool json = false;
};

// One option: its name without the dashes, whether a value must come with it, and the verbs that
// accept it.
struct OptionEntry {
  std::string_view name;
  bool takesValue;
  std::vector<Verb> verbs;
};

// Read by parse to accept or refuse an option and by signalCommandOptions to list them. A new row
// also needs its own branch in setOption, whose last branch takes every name left over as json.
const std::vector<OptionEntry>& optionTable() {
  static const std::vector<OptionEntry> table{
      {"rate", true, {Verb::Info, Verb::Convert, Verb::Plot}},
      {"json", false, {Verb::Info}},
      {"passes", true, {Verb::Convert}},
      {"points", true, {Verb::Convert}},
      {"normalized", false, {Verb::Convert}},
      {"levels", true, {Verb::Convert}},
  };
  return table;
}

std::string_view verbName(Verb verb) {
  switch (verb) {
    case Verb::Info:
      return "info";
    case Verb::Convert:
      return "convert";
    case Verb::Plot:
      break;
  }
  return "plot";
}

// A number too large for an unsigned makes from_chars fail and gets the same refusal as one out of
// range. Text left after the digits is refused too, so 44100Hz does not pass as 44100.
unsigned wholeNumber(std::string_view name, std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high)
    refuse("--" + std::string(name) + " must be a whole number from " + std::to_string(low) +
           " to " + std::to_string(high) + ", not '" + std::string(text) + "'");
  return value;
}

// Expects a name that parse has found in optionTable(), with an empty value for an option that
// takes none. An option given twice keeps its last value, since each call overwrites the field.
void setOption(Settings& settings, std::string_view name, std::string_view value) {
  if (name == "rate") {
    settings.exported.rate = wholeNumber(name, value, 1, kHighestRate);
  } else if (name == "passes") {
    settings.exported.passes = wholeNumber(name, value, 1, kMostPasses);
  } else if (name == "points") {
    // At least 2 points: --points=1 is refused.
    settings.exported.points =
        wholeNumber(name, value, 2, static_cast<unsigned>(kMostExportedSamples));
  } else if (name == "levels") {
    if (value == "bytes")
      settings.levels = Levels::Bytes;
    else if (value == "drawable")
      settings.levels = Levels::Drawable;
    else
      refuse("--levels must be bytes or drawable, not '" + std::string(value) + "'");
  } else if (name == "normalized") {
    settings.exported.normalized = true;
  } else {
    // Reached for json, the one name of the table without a branch above.
    settings.json = true;
  }
}

// Takes the verb first, since whether an option is allowed depends on it. Options and files may
// then come in any order, and the files are counted at the end. The first problem met is the one
// reported.
Settings parse(const std::vector<std::string>& arguments) {
  if (arguments.empty())
    refuse("a verb is needed: info, convert or plot (keldrav-signal --help)");
  Settings settings;
  const std::string& verb = arguments[0];
  if (verb == "info")
    settings.verb = Verb::Info;
  else if (verb == "convert")
    settings.verb = Verb::Convert;
  else if (verb == "plot")
    settings.verb = Verb::Plot;
  else
    refuse("unknown verb '" + verb + "': info, convert or plot (keldrav-signal --help)");
  bool optionsEnd = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone - counts as a file name, and so does everything after --, even a second -- or a name
    // that begins with a dash.
    if (optionsEnd || !argument.starts_with("-") || argument == "-") {
      settings.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    if (!argument.starts_with("--"))
      refuse("unknown option '" + argument + "'");
    // The first = ends the name, so a value may hold others. For --rate=8000 it is at 6, and the 4
    // characters from 2 on give "rate".
    const std::size_t equals = argument.find('=');
    const std::string name =
        argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& candidate : optionTable()) {
      if (candidate.name == name)
        entry = &candidate;
    }
    if (entry == nullptr)
      refuse("unknown option '--" + name + "'");
    if (std::find(entry->verbs.begin(), entry->verbs.end(), settings.verb) == entry->verbs.end())
      refuse("--" + name + " is not an option of " + std::string(verbName(settings.verb)));
    std::string value;
    // Both --rate=8000 and --rate 8000 work. The second form takes the next argument whatever it
    // looks like, so --rate --json makes "--json" the value, which wholeNumber then refuses.
    if (entry->takesValue) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // Moves i on as well, so that the loop does not take the value for a file.
        value = arguments[++i];
      } else {
        refuse("option --" + name + " needs a value");
      }
    } else if (equals != std::string::npos) {
      refuse("option --" + name + " takes no value");
    }
    setOption(settings, name, value);
  }
  // The verbs index the files without checking, so a wrong count has to stop here: info needs one,
  // convert and plot need two.
  const std::size_t wanted = settings.verb == Verb::Info ? 1 : 2;
  if (settings.files.size() != wanted)
    refuse(std::string(verbName(settings.verb)) + " takes " +
           (wanted == 1 ? "one file" : "two files") + ", not " +
           std::to_string(settings.files.size()) + " (keldrav-signal --help)");
  return settings;
}

// Owns a descriptor and closes it when the scope ends, also when a refusal is thrown while the
// file is read. It cannot be copied, as two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens a file to read; a refusal naming it when it cannot be, when it is a directory, or a
// device, whose bytes may never end (a signal file's items may be of any length).
int openToRead(const std::string& path) {
  // The descriptor returned at the end belongs to the caller; both callers hand it straight to a
  // FileDescriptor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    refuseFile(path, std::strerror(errno));
  // The open descriptor is examined, not the path, so the answer is about the very file that will
  // be read.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    // Opening a directory for reading can succeed, so it is refused here with the system's own
    // words for it.
    refuseFile(path, std::strerror(EISDIR));
  }
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    ::close(fd);
    refuseFile(path, "a device, not a file");
  }
  return fd;
}

// A signal file's bytes read as they are needed, so that an item of any length is never
// held whole.
class SignalTextFile final : public SignalTextSource {
 public:
  // Borrows the descriptor: the caller keeps it open while the text is read and closes it
  // afterwards. The path serves the error message.
  SignalTextFile(int fd, std::string path)
      : SignalTextSource(64 * 1024), fd_(fd), path_(std::move(path)) {}

 private:
  // Returns what one read gives, which may be less than the block; 0 means the end of the file. A
  // read interrupted by a signal is tried again, and any other error leaves as a refusal through
  // the parser that asked for the bytes.
  std::size_t readBlock(std::span<std::uint8_t> block) override {
    for (;;) {
      const ssize_t got = ::read(fd_, block.data(), block.size());
      if (got >= 0)
        return static_cast<std::size_t>(got);
      if (errno != EINTR)
        refuseFile(path_, std::strerror(errno));
    }
  }
  int fd_;
  std::string path_;
};

// Holds the file in memory, so its size is limited, unlike that of a signal text, which is read
// block by block.
std::vector<std::uint8_t> wholeFile(const std::string& path) {
  const FileDescriptor file(openToRead(path));
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      refuseFile(path, std::strerror(errno));
    if (got == 0)
      return bytes;
    // Tested before the block is added, so the vector does not grow past kLargestImport; a file of
    // exactly that size is accepted.
    if (bytes.size() + static_cast<std::size_t>(got) > kLargestImport)
      refuseFile(path, tooLargeCause());
    bytes.insert(bytes.end(), block, block + got);
  }
}

// The one way in for all three verbs. A text is read as a stream through SignalTextFile; other
// formats are read whole and converted, and levels matters to them alone. The conversion code's
// SignalRefusal becomes a Refusal, the type runSignalCommand catches.
SampleBuffer readSignal(const std::string& path, Levels levels) {
  const SignalFormat format = formatOfInput(path);
  try {
    if (format == SignalFormat::Text) {
      const FileDescriptor file(openToRead(path));
      SignalTextFile text(file.get(), path);
      return signalNamed(path, [&] { return readSignalText(text); });
    }
    return signalOfFile(path, wholeFile(path), format, levels);
  } catch (const SignalRefusal& refusal) {
    refuse(refusal.line());
  }
}

// Turns the samples into the pass that info and plot measure, with the same change of exception as
// in readSignal.
PassBytes passOf(const std::string& path, const SampleBuffer& buffer) {
  try {
    return passNamed(path, buffer);
  } catch (const SignalRefusal& refusal) {
    refuse(refusal.line());
  }
}

// A write may take just part of the bytes, so the loop drops what was written and goes on with the
// rest. On false, errno tells the cause.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return false;
    if (written == 0) {
      // A write of nothing sets no errno and would repeat for ever, so it is reported as a full
      // disk.
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The bytes into a new file beside OUT, which takes OUT's place only once they are all on the
// disk; on any failure OUT stays as it was and nothing is left beside it.
void saveOutput(const std::string& path, std::string_view bytes) {
  std::string target = path;
  struct stat status {};
  // A missing OUT is normal and gets created. Any other failure of stat, such as a directory that
  // may not be searched, ends the save.
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT)
    refuseFile(path, std::strerror(errno), kSignalOutputFailed);
  if (exists) {
    if (!S_ISREG(status.st_mode))
      refuseFile(path, "not a regular file", kSignalOutputFailed);
    // A file nobody may write is read-only, whoever runs the command: root does not replace
    // it either, as keldrav's saves do not.
    if ((status.st_mode & 0222) == 0)
      refuseFile(path, std::strerror(EACCES), kSignalOutputFailed);
    // Replacing a file depends on the rights to its directory, not on its own, so a file this user
    // may not write has to be refused explicitly.
    if (::access(path.c_str(), W_OK) != 0)
      refuseFile(path, std::strerror(errno), kSignalOutputFailed);
    // A link is written through: the file it points at is the one replaced.
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    // If the path cannot be resolved, the target stays as given. Messages go on naming the path
    // the user wrote, not the resolved one.
    if (real)
      target = real.get();
  }
  SaveFile save;
  // An existing file's status goes along; a null pointer says that there is none.
  if (const int error = startSave(target, exists ? &status : nullptr, save))
    refuseFile(path, std::strerror(error), kSignalOutputFailed);
  if (!writeAll(save.fd, bytes)) {
    // Kept before the clean-up, whose own calls may change errno.
    const int error = errno;
    abandonSave(save);
    refuseFile(path, std::strerror(error), kSignalOutputFailed);
  }
  // Checked like the write itself: a save that fails at this last step is reported with status 1.
  if (const int error = finishSave(save))
    refuseFile(path, std::strerror(error), kSignalOutputFailed);
}

// Makes the PNG in memory, so that a failure is known before OUT is touched. An empty string means
// failure, which plot checks for.
std::string pngBytes(const PlotPixels& plot) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  if (memory == nullptr)
    return {};
  const bool written = writeRgbPng(PlotPixels::kWidth, PlotPixels::kHeight, plot.rgb, memory);
  // The stream has to be closed before data and size are read, as they are brought up to date by a
  // flush or a close. The buffer is then this function's to free, whether or not the picture was
  // written.
  std::fclose(memory);
  std::string bytes = written ? std::string(data, size) : std::string();
  std::free(data);
  return bytes;
}

// Reads the file, makes its pass, analyses it and prints the result; no file is written.
void info(const Settings& settings, std::ostream& out) {
  const std::string& path = settings.files[0];
  const SignalAnalysis analysis =
      analysePass(passOf(path, readSignal(path, settings.levels)), settings.exported.rate);
  out << (settings.json ? analysisJson(analysis) : analysisText(analysis));
}

void convert(const Settings& settings) {
  const std::string& in = settings.files[0];
  const std::string& out = settings.files[1];
  // OUT's name is checked before IN is read, so a wrong extension is reported at once and without
  // any work.
  const std::optional<SignalFormat> format = formatOfName(out);
  if (!format)
    refuseFile(out, "its extension names no format: .txt, .csv, .wav, .raw, .u8 or .arb");
  const SampleBuffer signal = readSignal(in, settings.levels);
  std::string bytes;
  try {
    // The whole output is made in memory first; a refusal at this point leaves OUT untouched.
    bytes = convertedFile(in, signal, out, *format, settings.exported);
  } catch (const SignalRefusal& refusal) {
    refuse(refusal.line());
  }
  saveOutput(out, bytes);
}

void plot(const Settings& settings) {
  const std::string& in = settings.files[0];
  const std::string& out = settings.files[1];
  // In small letters, so OUT.PNG is accepted as well.
  const std::string extension = lowerExtension(out);
  if (extension != "png" && extension != "svg")
    refuseFile(out, "a plot is a .png or an .svg file");
  // Both pictures are drawn from the same pass and analysis, so .svg and .png differ in form, not
  // in what was measured.
  const PassBytes pass = passOf(in, readSignal(in, settings.levels));
  const SignalAnalysis analysis = analysePass(pass, settings.exported.rate);
  std::string bytes;
  if (extension == "svg") {
    bytes = plotSvg(pass, analysis);
  } else {
    bytes = pngBytes(plotPixels(pass, analysis));
    if (bytes.empty())
      refuseFile(out, "the PNG could not be made", kSignalOutputFailed);
  }
  saveOutput(out, bytes);
}

}  // namespace

// Written by hand, not made from optionTable(): a new option, a changed limit or another default
// has to be entered here too.
std::string signalCommandHelp() {
  return "Usage: keldrav-signal VERB FILE... [OPTION]...\n"
         "A keldrav signal file measured, converted and drawn; every file is read as keldrav\n"
         "loads it, and an output takes its place only once it is whole.\n"
         "\n"
         "  info FILE             the pass's frequency, levels, volts, harmonics and THD\n"
         "  convert IN OUT        OUT's extension gives its format: .txt (a signal file),\n"
         "                        .csv, .wav, .raw or .u8 (bytes), .arb (a generator's text)\n"
         "  plot FILE OUT         the pass and its harmonics as a .png or .svg picture\n"
         "\n"
         "  --rate=HZ             the bytes per second the pass is played at (default 44100)\n"
         "  --json                info: the same as JSON\n"
         "  --passes=N            convert: N passes in a .wav, .raw, .u8 or .csv (default 1)\n"
         "  --points=N            convert: one period resampled to exactly N points, each the\n"
         "                        byte the DAC holds at its moment: sample and hold, the steps\n"
         "                        the DAC makes, with no level made up between two bytes\n"
         "  --normalized          convert: a .csv of levels -1 to 1, not bytes\n"
         "  --levels=LEVELS       convert: bytes (default) keeps whole bytes and scales other\n"
         "                        values to 0 to 255; drawable scales to the rows 0 to 199\n"
         "  --help, --version     show this help, or the version, and end\n"
         "\n"
         "IN may be a signal file, a .csv of one or two columns (time, value), a .wav (8- or\n"
         "16-bit PCM or floating point, the first channel), a .raw, .u8 or .arb file. Exit\n"
         "status: 0 done, 1 OUT could not be written, 2 a bad argument or a file refused.\n";
}

std::vector<std::string> signalCommandOptions() {
  std::vector<std::string> names;
  for (const OptionEntry& entry : optionTable())
    names.push_back("--" + std::string(entry.name));
  // Not in the table, because runSignalCommand answers these two itself before parse is called.
  names.insert(names.end(), {"--help", "--version"});
  return names;
}

int runSignalCommand(const std::vector<std::string>& arguments, const std::string& version,
                     std::ostream& out, std::ostream& err) {
  // Comes before any work on a signal, so that all the calculations below run in the same
  // floating-point environment.
  setFloatEnvironment();
  // Help and version count just as the sole argument. With others they go to parse, which refuses
  // them: info --help is an unknown option.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << signalCommandHelp();
  } else if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "keldrav-signal " << version << "\n";
  } else {
    try {
      const Settings settings = parse(arguments);
      switch (settings.verb) {
        case Verb::Info:
          info(settings, out);
          break;
        case Verb::Convert:
          convert(settings);
          break;
        case Verb::Plot:
          plot(settings);
          break;
      }
    } catch (const Refusal& refusal) {
      // Whatever step refused, its one line comes out here, with status 2 for bad input or 1 for
      // an output that failed.
      err << "keldrav-signal: " << refusal.line << "\n";
      return refusal.status;
    }
  }
  // Output may still be in the buffer, and an error such as a full disk shows once it is flushed.
  // Without this check, info could end with 0 although its result was lost.
  out.flush();
  if (!out) {
    err << "keldrav-signal: writing the standard output failed\n";
    return kSignalOutputFailed;
  }
  return 0;
}

}  // namespace keldrav
