// keldrav's entry: reads the host options, starts the keyboard, the port sinks and the display,
// runs the program and ends with its exit status.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program_flow.h"
#include "host/command_line/options.h"
#include "host/drive/dos_drive.h"
#include "host/drive/interrupted_save.h"
#include "host/machine/host_machine.h"
#include "host/picture/snapshot.h"
#include "host/port/port_output.h"
#include "host/script/key_script.h"
#include "host/script/script_keyboard.h"
#include "host/window/window.h"
#include "pc/video_memory.h"

namespace keldrav {
namespace {

// Writes why the host could not start and gives the exit status that follows.
int fail(const StartError& error) {
  std::fprintf(stderr, "keldrav: %s\n", error.line.c_str());
  return error.status;
}

StartResult<std::vector<ScriptEvent>> loadKeyScript(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return usageError("cannot read the key script " + path);
  std::ostringstream text;
  text << file.rdbuf();
  auto parsed = parseKeyScript(text.str());
  if (!parsed)
    return usageError(path + ": " + parsed.error().line);
  return parsed;
}

int runHost(const Options& options) {
  if (auto problem = checkOptionPaths(options))
    return fail(*problem);
  std::vector<ScriptEvent> script;
  if (options.keysFile) {
    auto loaded = loadKeyScript(*options.keysFile);
    if (!loaded)
      return fail(loaded.error());
    script = std::move(*loaded);
  }
  const bool stdinConsole = options.keysFile.has_value() || !isRedirected(0);
  const bool stdoutConsole = options.stdoutConsole || !isRedirected(1);
  if (options.video == Options::Video::None && stdinConsole && !options.keysFile) {
    return fail(usageError("--video=none needs --keys=FILE or a redirected standard input"));
  }

  // A save cut short by a signal leaves no temporary file. The window turns SIGINT and
  // SIGTERM into its closing, which lets a save finish first; only SIGHUP ends it at once.
  if (options.video == Options::Video::Window) {
    removeSavesOnSignals({SIGHUP});
  } else {
    removeSavesOnSignals({SIGINT, SIGTERM, SIGHUP});
  }

  DosDrive drive(options.driveDir);
  HostMachine host(stdinConsole, stdoutConsole);
  host.useFiles(drive);

  // The port sinks; they name themselves in their lines.
  std::unique_ptr<PortOutput> port;
  auto startPort = [&]() -> std::optional<StartError> {
    auto opened = openPortOutput(options);
    if (!opened)
      return opened.error();
    port = std::move(*opened);
    host.usePort(port.get());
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

  ScriptKeyboard scriptKeyboard(
      std::move(script),
      [&options](const std::string& name) {
        if (auto problem = writeSnapshot(options.snapshotsDir, name, copyVideoState())) {
          std::fprintf(stderr, "keldrav: %s\n", problem->c_str());
        }
      },
      [] { std::fputs("bell\n", stderr); });

  int status = 0;
  if (options.video == Options::Video::Window) {
    // A key script drives the program in the window too; without one the window's keyboard does.
    const StartResult<int> windowStatus =
        runInWindow(options, startPort, [&](KeySource& windowKeys) {
          host.useKeys(options.keysFile ? static_cast<KeySource&>(scriptKeyboard) : windowKeys);
          return programMain();
        });
    if (!windowStatus)
      return fail(windowStatus.error());
    status = *windowStatus;
  } else {
    host.useKeys(scriptKeyboard);
    status = programMain();
  }
  std::fflush(stdout);
  return status;
}

}  // namespace
}  // namespace keldrav

int main(int argc, char** argv) {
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
  return keldrav::runHost(options);
}
