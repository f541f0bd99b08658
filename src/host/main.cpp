// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav's entry: reads the host options, starts the keyboard, the port sinks and the display,
// runs the program and ends with its exit status.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "host/command_line/option_paths.h"
#include "host/command_line/options.h"
#include "host/command_line/user_folders.h"
#include "host/desktop_loader/desktop_loader.h"
#include "host/drive/dos_drive.h"
#include "host/drive/file_to_open.h"
#include "host/machine/host_machine.h"
#include "host/machine/window_title.h"
#include "host/picture_files/snapshot.h"
#include "host/port/port_start.h"
#include "host/port/port_when_ready.h"
#include "host/process/end_request.h"
#include "host/process/start_result.h"
#include "host/process/termination_signals.h"
#include "host/run/file_loading.h"
#include "host/run/program_run.h"
#include "host/script/key_script_source.h"
#include "host/script/script_keyboard.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

// Writes why the host could not start and gives the exit status that follows.
int fail(const StartError& error) {
  std::fprintf(stderr, "keldrav: %s\n", printableLine(error.line).c_str());
  return error.status;
}

PortSettings portSettings(const Options& options) {
  PortSettings settings;
  settings.port = options.port;
  settings.gpioPort = options.gpioPort;
  settings.recordFile = options.recordFile;
  settings.audio = options.audio;
  settings.volume = options.volume;
  settings.rate = options.rate;
  settings.timingReport = options.timingReport;
  settings.inWindow = options.video == Options::Video::Window;
  return settings;
}

WindowSettings windowSettings(const Options& options) {
  WindowSettings settings;
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
  settings.screenshotsDir = options.screenshotsDir.value_or(".");
  return settings;
}

// A signal file to open puts drive C: at its folder; nothing without one.
StartResult<std::optional<FileToOpen>> locateOpenedFile(Options& options) {
  if (!options.openFile)
    return std::optional<FileToOpen>();
  if (options.driveDir) {
    return usageError("--drive and the signal file " + *options.openFile +
                      " both name drive C:; give one of them");
  }
  auto located = locateFileToOpen(*options.openFile);
  if (!located)
    return located.error();
  options.driveDir = located->folder;
  return std::optional<FileToOpen>(std::move(*located));
}

// The key script of --keys, checked whole; nothing without one.
StartResult<std::unique_ptr<KeyScriptFile>> openKeyScript(const Options& options) {
  if (!options.keysFile)
    return std::unique_ptr<KeyScriptFile>();
  return KeyScriptFile::open(*options.keysFile);
}

// A termination signal ends the run in order, in the window as headless: a save finishes or
// leaves no temporary file, the record keeps every byte. (Installed before the window's
// library starts, which then leaves them alone.) A record whose reader has gone fails its
// writes with EPIPE and stops; a file that reaches the size limit of the process fails its
// writes with EFBIG like a full disk: the record stops, a save ends with its report, a
// snapshot ends the run. Playing goes on.
void handleSignals() {
  handleTerminationSignals({SIGINT, SIGTERM, SIGHUP});
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// A snapshot asked for and not written ends the run: a test must not pass without its picture.
ScriptKeyboard::Snapshot snapshotWriter(const Options& options) {
  return [&options](const std::string& name) {
    if (auto problem =
            writeSnapshot(options.snapshotsDir, name, copyVideoState(), options.keysFile))
      throw HostFailure{*problem};
  };
}

// In the window, each file the program saves is named on standard error with its folder, and in
// the title for a while, so that a person learns where it went.
void tellSaves(DosDrive& drive, WindowTitle& title) {
  drive.watchSaves([&title](const std::string& directory, const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::path(directory) / name;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    std::fprintf(stderr, "keldrav: saved %s\n",
                 printableLine((error ? path : full.lexically_normal()).string()).c_str());
    title.saved(printableLine(name));
  });
}

int runHost(Options options, const ClosedStreams& closed) {
  // Started from the desktop menu into a window, a problem that ends the start is shown in a
  // message box too: nobody sees standard error there.
  auto fail = [&options](const StartError& error) {
    const int status = keldrav::fail(error);
    if (options.desktop && options.video == Options::Video::Window) {
      if (const auto& desktop = desktopModule())
        (*desktop)->problemBox(printableLine(error.line));
    }
    return status;
  };
  auto fileToOpen = locateOpenedFile(options);
  if (!fileToOpen)
    return fail(fileToOpen.error());
  if (auto problem = useDesktopFolders(options, processEnvironment))
    return fail(*problem);
  if (auto problem = checkOptionPaths(options))
    return fail(*problem);
  // Started from the desktop menu, standard error goes to the session's log; the notice says
  // where the files are for anyone who looks.
  if (options.desktop) {
    std::fprintf(stderr, "keldrav: drive C: is %s; PrtSc saves into %s\n",
                 printableLine(*options.driveDir).c_str(),
                 printableLine(*options.screenshotsDir).c_str());
  }
  if (closed.output && options.recordFile == "-")
    return fail(deviceError("cannot record on standard output: it is closed"));
  auto script = openKeyScript(options);
  if (!script)
    return fail(script.error());
  const bool stdinConsole = options.keysFile.has_value() || !isRedirected(0);
  // A record on standard output takes it whole: the program's text goes to the console.
  // Started from the desktop, standard output may be the session's log or a pipe to it, where
  // nobody reads a report: the report is shown in the window, with its closing prompt.
  const bool stdoutConsole =
      options.stdoutConsole || options.desktop || options.recordFile == "-" || !isRedirected(1);
  const bool headless = options.video == Options::Video::None;
  if (headless && stdinConsole && !options.keysFile)
    return fail(usageError("--video=none needs --keys=FILE or a redirected standard input"));
  handleSignals();

  DosDrive drive(options.driveDir.value_or("."));
  WindowTitle title;
  if (!headless)
    tellSaves(drive, title);
  HostMachine host(stdinConsole, stdoutConsole);
  host.useFiles(drive);
  PortWhenReady startPort(portSettings(options), {.soundCard = openDesktopSoundCard}, host,
                          fileToOpen->has_value());
  FileLoading loading(*fileToOpen, host, stdinConsole, [&startPort] { startPort.release(); });
  // Headless, the sinks start now; a window starts them once it is open.
  if (headless) {
    if (auto failed = startPort())
      return fail(*failed);
  }
  ProgramRun run(host, script->get(), snapshotWriter(options));

  const StartResult<int> ended = untilStopped([&]() -> StartResult<int> {
    if (headless)
      return run.program(loading.keys(run.scriptKeys()), run.scriptBell());
    // A key script drives the program in the window too; without one the window's keyboard
    // does.
    const auto& desktop = desktopModule();
    if (!desktop)
      return desktop.error();
    return (*desktop)->window(
        windowSettings(options), std::ref(startPort),
        [&](KeySource& keys, Bell& bell) {
          return run.scripted() ? run.program(loading.keys(run.scriptKeys()), run.scriptBell())
                                : run.program(loading.keys(keys), bell);
        },
        [&startPort] { return startPort.statusText(); }, title);
  });
  const int status = ended ? *ended : fail(ended.error());
  host.finishStdout();
  return status;
}

}  // namespace
}  // namespace keldrav

int main(int argc, char** argv) {
  const keldrav::ClosedStreams closed = keldrav::fillClosedStandardStreams();
  try {
    const auto parsed = keldrav::parseOptions(argc, argv);
    if (!parsed)
      return keldrav::fail(parsed.error());
    const keldrav::Options& options = *parsed;
    if (options.help) {
      std::fputs(keldrav::usageText().c_str(), stdout);
      return 0;
    }
    if (options.version) {
      std::printf("keldrav %s\n", KELDRAV_VERSION);
      return 0;
    }
    const int status = keldrav::runHost(options, closed);
    // The record, the drive and the window are closed by now; a termination signal that came
    // ends the process as it would have at once.
    if (const int signal = keldrav::pendingTerminationSignal())
      keldrav::endBySignal(signal);
    return status;
  } catch (const std::bad_alloc&) {
    // Thrown through the run, which closed the record and the drive on the way; the line is
    // written without asking for more memory.
    std::fputs("keldrav: out of memory\n", stderr);
    return keldrav::StartError::kDevice;
  }
}
