// SPDX-License-Identifier: GPL-2.0-or-later
// The one door from the program to the machine it runs on: keyboard, console streams, port,
// files.
// The host installs one implementation at start; tests install a fake.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace keldrav {

class FileServices;

// A key press as the PC keyboard service delivers it.
struct KeyPress {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// What a key check finds. EndOfInput: a key script or redirected keyboard is used up;
// Shutdown: the user closed the window.
enum class KeyState { Empty, Waiting, EndOfInput, Shutdown };

class Machine {
 public:
  virtual ~Machine() = default;

  // Keyboard: every "is a key waiting" of the program is one checkKey.
  virtual KeyState checkKey() = 0;
  // Takes the next key; only called after checkKey() answered Waiting.
  virtual KeyPress takeKey() = 0;
  virtual void discardKeys() = 0;
  virtual void bell() = 0;

  // Console streams of the operating system.
  virtual bool stdinIsConsole() = 0;
  // The next byte of a redirected standard input, or nothing at its end.
  virtual std::optional<std::uint8_t> readStdinByte() = 0;
  virtual bool stdoutIsConsole() = 0;
  virtual void writeStdout(std::uint8_t character) = 0;

  // Bytes to an I/O port, one after the other in the order given; only the data register of
  // the first parallel port is written. The player hands over a pass at a time.
  virtual void writePortBytes(std::uint16_t port, std::span<const std::uint8_t> values) = 0;

  // The drives: opening, reading, writing and closing files (pc/file_services.h).
  virtual FileServices& files() = 0;
};

void installMachine(Machine& installed);
Machine& machine();

}  // namespace keldrav
