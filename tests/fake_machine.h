// A machine for unit tests: a queue of key presses, captured output, port bytes and bells.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/machine.h"
#include "console/video_memory.h"

namespace keldrav {

class FakeMachine : public Machine {
 public:
  // Installs itself and starts from a fresh text screen.
  FakeMachine() {
    installMachine(*this);
    resetVideoState();
  }

  void pressCharacter(std::uint8_t character, std::uint8_t scan = 0) {
    keys.push_back({character, scan});
  }
  void pressText(std::string_view text) {
    for (char c : text) pressCharacter(static_cast<std::uint8_t>(c));
  }
  void pressExtended(std::uint8_t scan) { keys.push_back({0, scan}); }

  KeyState checkKey() override {
    ++keyChecks;
    if (!keys.empty()) return KeyState::Waiting;
    return keysEnd;
  }
  KeyPress takeKey() override {
    KeyPress press = keys.front();
    keys.pop_front();
    return press;
  }
  void discardKeys() override { keys.clear(); }
  void bell() override { ++bells; }
  bool stdinIsConsole() override { return !stdinBytes.has_value(); }
  std::optional<std::uint8_t> readStdinByte() override {
    if (!stdinBytes || stdinBytes->empty()) return std::nullopt;
    std::uint8_t byte = static_cast<std::uint8_t>(stdinBytes->front());
    stdinBytes->erase(0, 1);
    return byte;
  }
  bool stdoutIsConsole() override { return consoleStdout; }
  void writeStdout(std::uint8_t character) override { stdoutText.push_back(static_cast<char>(character)); }
  void writePortByte(std::uint16_t port, std::uint8_t value) override {
    ports.push_back(port);
    portBytes.push_back(value);
  }

  std::deque<KeyPress> keys;
  KeyState keysEnd = KeyState::EndOfInput;  // what a check finds once the queue is empty
  std::optional<std::string> stdinBytes;    // set: standard input is redirected
  bool consoleStdout = true;
  std::string stdoutText;
  std::vector<std::uint16_t> ports;
  std::vector<std::uint8_t> portBytes;
  int bells = 0;
  int keyChecks = 0;
};

// The characters of a text row as a string (trailing cells included).
inline std::string textRow(const VideoState& state, int row) {
  std::string out;
  for (int column = 1; column <= state.columns(); ++column) {
    out.push_back(static_cast<char>(state.cell(row, column).character));
  }
  return out;
}

}  // namespace keldrav
