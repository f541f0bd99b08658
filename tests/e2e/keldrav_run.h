// Runs the real keldrav binary headless with a key script and reads back what it left: exit
// status, standard output and error, snapshots.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldrav::e2e {

// Keys that leave the title, the pen and the player, and reach the menu's answer line.
inline const std::string kToMenu = "Esc wait 1 Esc Esc wait 1 ";

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::string dir;  // the run's own directory: key script, snapshots, drive C:
};

struct RunOptions {
  std::string script;                  // the key script; empty with stdinText for no --keys
  std::vector<std::string> arguments;  // more options
  bool redirectStdin = false;
  std::string stdinText;  // fed as the redirected standard input
  // NAME=value settings of the environment, for this run only
  std::vector<std::string> environment;
};

RunResult runKeldrav(const RunOptions& options);

// The words that start the built keldrav: the launcher that runs the build's programs on this
// machine (none natively, an emulator for another processor), then the binary.
std::vector<std::string> keldravCommand(const std::string& binary = KELDRAV_BINARY);

// Whether that launcher is an emulator, which answers some of the machine's requests itself.
constexpr bool underEmulation() {
  return std::string_view(KELDRAV_LAUNCHER) != "";
}

// A "keldrav-screen 1" snapshot read back.
struct Snapshot {
  std::string mode;
  int border = -1, background = -1, bright = -1, palette = -1;
  int cursorRow = 0, cursorColumn = 0;
  std::vector<std::string> chars;   // text: 25 rows of UTF-8
  std::vector<std::string> attrs;   // text: 25 rows of 160 hex digits
  std::vector<std::string> pixels;  // graphics: 200 rows of 320 digits

  int pixel(int x, int y) const { return pixels.at(y).at(x) - '0'; }
  // The characters of a graphics text row (1 to 25), read back from the pixels by the
  // glyph each 8x8 cell shows; '?' where no character matches.
  std::string graphicsRow(int row) const;
};

Snapshot readSnapshot(const std::string& path);

std::string readFile(const std::string& path);

}  // namespace keldrav::e2e
