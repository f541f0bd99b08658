// keldrav's entry: reads the host options, starts the keyboard, the port sinks and the display,
// runs the program and ends with its exit status.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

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

constexpr int kUsageError = 2;
constexpr int kDeviceError = 255;

int fail(int status, const std::string& line) {
  std::fprintf(stderr, "keldrav: %s\n", line.c_str());
  return status;
}

std::variant<std::vector<ScriptEvent>, std::string> loadKeyScript(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return "cannot read the key script " + path;
  std::ostringstream text;
  text << file.rdbuf();
  auto parsed = parseKeyScript(text.str());
  if (auto* problem = std::get_if<std::string>(&parsed))
    return path + ": " + *problem;
  return parsed;
}

int runHost(const Options& options) {
  std::vector<ScriptEvent> script;
  if (options.keysFile) {
    auto loaded = loadKeyScript(*options.keysFile);
    if (auto* problem = std::get_if<std::string>(&loaded))
      return fail(kUsageError, *problem);
    script = std::move(std::get<std::vector<ScriptEvent>>(loaded));
  }
  const bool stdinConsole = options.keysFile.has_value() || !isRedirected(0);
  const bool stdoutConsole = options.stdoutConsole || !isRedirected(1);
  if (options.video == Options::Video::None && stdinConsole && !options.keysFile) {
    return fail(kUsageError, "--video=none needs --keys=FILE or a redirected standard input");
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
  auto startPort = [&] {
    auto opened = openPortOutput(options);
    if (auto* problem = std::get_if<std::string>(&opened)) {
      std::fprintf(stderr, "%s\n", problem->c_str());
      return false;
    }
    port = std::move(std::get<std::unique_ptr<PortOutput>>(opened));
    host.usePort(port.get());
    return true;
  };
  // Headless, the sinks start now; a window starts them once it is open, so that a display that
  // cannot be used leaves the record file of an earlier run as it was.
  if (options.video == Options::Video::None && !startPort())
    return kDeviceError;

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
    std::string startError;
    const std::optional<int> windowStatus = runInWindow(
        options, startPort,
        [&](KeySource& windowKeys) {
          host.useKeys(options.keysFile ? static_cast<KeySource&>(scriptKeyboard) : windowKeys);
          return programMain();
        },
        startError);
    if (!windowStatus)
      return startError.empty() ? kDeviceError : fail(kDeviceError, startError);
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
  auto parsed = keldrav::parseOptions(argc, argv);
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    return keldrav::fail(keldrav::kUsageError, *problem);
  }
  const keldrav::Options& options = std::get<keldrav::Options>(parsed);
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
