// keldrav's entry: reads the host options, starts the keyboard, the port sinks and the display,
// runs the program and ends with its exit status.
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "host/command_line/option_paths.h"
#include "host/command_line/options.h"
#include "host/command_line/user_folders.h"
#include "host/desktop_loader/desktop_loader.h"
#include "host/drive/dos_drive.h"
#include "host/drive/file_to_open.h"
#include "host/machine/host_machine.h"
#include "host/picture_files/snapshot.h"
#include "host/port/port_start.h"
#include "host/process/run_stop.h"
#include "host/process/termination_signals.h"
#include "host/script/key_script.h"
#include "host/script/script_keyboard.h"
#include "host/script/typed_keys.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

// Writes why the host could not start and gives the exit status that follows.
int fail(const StartError& error) {
  std::fprintf(stderr, "keldrav: %s\n", printableLine(error.line).c_str());
  return error.status;
}

// The bytes of a redirected standard input that the keys stand for: their character codes.
std::string characterCodesOf(const std::vector<KeyPress>& keys) {
  std::string codes;
  for (const KeyPress& key : keys)
    codes.push_back(static_cast<char>(key.character));
  return codes;
}

PortSettings portSettings(const Options& options) {
  PortSettings settings;
  settings.port = options.port;
  settings.gpioPort = options.gpioPort;
  settings.recordFile = options.recordFile;
  settings.audio = options.audio;
  settings.volume = options.volume;
  settings.rate = options.rate;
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

int runHost(Options options, const ClosedStreams& closed) {
  // A signal file to open puts drive C: at its folder.
  std::optional<FileToOpen> fileToOpen;
  if (options.openFile) {
    if (options.driveDir) {
      return fail(usageError("--drive and the signal file " + *options.openFile +
                             " both name drive C:; give one of them"));
    }
    auto located = locateFileToOpen(*options.openFile);
    if (!located)
      return fail(located.error());
    fileToOpen = std::move(*located);
    options.driveDir = fileToOpen->folder;
  }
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
  std::unique_ptr<KeyScriptFile> script;
  if (options.keysFile) {
    auto opened = KeyScriptFile::open(*options.keysFile);
    if (!opened)
      return fail(opened.error());
    script = std::move(*opened);
  }
  const bool stdinConsole = options.keysFile.has_value() || !isRedirected(0);
  // A record on standard output takes it whole: the program's text goes to the console.
  const bool stdoutConsole = options.stdoutConsole || options.recordFile == "-" || !isRedirected(1);
  if (options.video == Options::Video::None && stdinConsole && !options.keysFile) {
    return fail(usageError("--video=none needs --keys=FILE or a redirected standard input"));
  }

  // A termination signal ends the run in order, in the window as headless: a save finishes or
  // leaves no temporary file, the record keeps every byte. (Installed before the window's
  // library starts, which then leaves them alone.)
  handleTerminationSignals({SIGINT, SIGTERM, SIGHUP});

  // A record whose reader has gone fails its writes with EPIPE and stops; a file that reaches
  // the size limit of the process fails its writes with EFBIG like a full disk: the record
  // stops, a save ends with its report, a snapshot ends the run. Playing goes on.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  DosDrive drive(options.driveDir.value_or("."));
  HostMachine host(stdinConsole, stdoutConsole);
  host.useFiles(drive);

  // A signal file is loaded as a person would load it: the keys from the title to the load
  // screen's answer are typed before the keyboard's own, or before the bytes of a redirected
  // standard input. The port hears nothing until they are all taken, so that it gets the
  // file's passes alone and not the pass of the empty drawing on the way to the menu.
  bool opening = fileToOpen.has_value();
  std::unique_ptr<PortOutput> port;
  auto opened = [&] {
    opening = false;
    host.usePort(port.get());
  };
  const std::vector<KeyPress> keysTyped =
      fileToOpen ? keysToLoad(fileToOpen->name) : std::vector<KeyPress>();
  if (fileToOpen && !stdinConsole)
    host.typeBeforeStdin(characterCodesOf(keysTyped), opened);
  std::optional<TypedKeys> typedKeys;
  auto useKeys = [&](KeySource& keys) {
    if (!fileToOpen || !stdinConsole) {
      host.useKeys(keys);
      return;
    }
    typedKeys.emplace(keysTyped, keys, opened);
    host.useKeys(*typedKeys);
  };

  // The port sinks; they name themselves in their lines.
  std::optional<PortStatus> portStatus;  // for the window's title
  auto startPort = [&]() -> std::optional<StartError> {
    auto started = openPortOutput(portSettings(options), {.soundCard = openDesktopSoundCard});
    if (!started)
      return started.error();
    port = std::move(*started);
    host.usePort(opening ? nullptr : port.get());
    portStatus.emplace(port->route(), port->activity());
    return std::nullopt;
  };
  // Headless, the sinks start now; a window starts them once it is open, so that a display that
  // cannot be used leaves the record file of an earlier run as it was.
  if (options.video == Options::Video::None) {
    if (auto failed = startPort())
      return fail(*failed);
  }

  installMachine(host);
  resetVideoState();

  // A snapshot asked for and not written, or a script that changed since it was checked,
  // ends the run: a test must not pass without its picture.
  ScriptKeyboard scriptKeyboard(
      [&script]() -> ScriptKeyboard::Events {
        if (!script)
          return [] { return std::optional<ScriptEvent>(); };
        return [reading = std::shared_ptr<KeyScriptParser>(script->read())] {
          auto event = reading->next();
          if (!event)
            throw RunStop{event.error()};
          return std::move(*event);
        };
      },
      [&options](const std::string& name) {
        if (auto problem =
                writeSnapshot(options.snapshotsDir, name, copyVideoState(), options.keysFile))
          throw RunStop{*problem};
      });
  // With a key script each bell is a line on the console, in the window too.
  BellLine bellLine;

  int status = 0;
  try {
    if (options.video == Options::Video::Window) {
      // A key script drives the program in the window too; without one the window's keyboard
      // does.
      const auto& desktop = desktopModule();
      if (!desktop)
        return fail(desktop.error());
      const StartResult<int> windowStatus = (*desktop)->window(
          windowSettings(options), startPort,
          [&](KeySource& windowKeys, Bell& windowBell) {
            if (options.keysFile) {
              useKeys(scriptKeyboard);
              host.useBell(bellLine);
            } else {
              useKeys(windowKeys);
              host.useBell(windowBell);
            }
            return programMain();
          },
          [&portStatus] {
            return portStatus ? portStatus->text(PortStatus::Clock::now()) : std::string();
          });
      if (!windowStatus)
        return fail(windowStatus.error());
      status = *windowStatus;
    } else {
      useKeys(scriptKeyboard);
      host.useBell(bellLine);
      status = programMain();
    }
  } catch (const RunStop& stop) {
    status = fail(stop.error);
  } catch (const TerminationRequested&) {
    // The signal stays pending; the entry ends the process by it once all is closed.
  }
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
