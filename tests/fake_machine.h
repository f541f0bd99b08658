// SPDX-License-Identifier: GPL-2.0-or-later
// A machine for unit tests: a queue of key presses, captured output, port bytes and bells.
#pragma once

#include <cassert>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/file_services.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "pc/pc_keys.h"
#include "pc/video_memory.h"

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
    for (char c : text)
      pressCharacter(static_cast<std::uint8_t>(c));
  }
  void pressExtended(std::uint8_t scan) { keys.push_back({charCode::None, scan}); }

  KeyState checkKey() override {
    ++keyChecks;
    if (!keys.empty())
      return KeyState::Waiting;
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
    if (!stdinBytes || stdinBytes->empty())
      return std::nullopt;
    std::uint8_t byte = static_cast<std::uint8_t>(stdinBytes->front());
    stdinBytes->erase(0, 1);
    return byte;
  }
  bool stdoutIsConsole() override { return consoleStdout; }
  void writeStdout(std::uint8_t character) override {
    stdoutText.push_back(static_cast<char>(character));
  }
  void writePortBytes(std::uint16_t port, std::span<const std::uint8_t> values) override {
    for (std::uint8_t value : values) {
      ports.push_back(port);
      portBytes.push_back(value);
    }
  }
  FileServices& files() override {
    assert(fileServices != nullptr);
    return *fileServices;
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
  FileServices* fileServices = nullptr;  // tests that use files set a drive (host/dos_drive.h)
};

// The characters of a text row as a string (trailing cells included).
inline std::string textRow(const VideoState& state, int row) {
  std::string out;
  for (int column = 1; column <= state.columns(); ++column) {
    out.push_back(static_cast<char>(state.cell(row, column).character));
  }
  return out;
}

// The character whose shape fills a graphics text cell exactly (pixel value 3 on 0), or
// nothing when the cell holds anything else.
inline std::optional<std::uint8_t> graphicsCell(const VideoState& state, int row, int column) {
  // From the blank on, so that a blank cell reads as ' ' and not as another empty shape.
  for (int code = ' '; code < ' ' + 256; ++code) {
    const auto candidate = static_cast<std::uint8_t>(code & 0xFF);
    const Glyph& shape = glyph(candidate);
    bool same = true;
    for (int y = 0; y < 8 && same; ++y) {
      for (int x = 0; x < 8 && same; ++x) {
        const int expected = (shape[y] & (0x80 >> x)) ? 3 : 0;
        same = state.pixel((column - 1) * 8 + x, (row - 1) * 8 + y) == expected;
      }
    }
    if (same)
      return candidate;
  }
  return std::nullopt;
}

// A graphics text row read back as characters; cells that hold no character show as '#'.
inline std::string graphicsRow(const VideoState& state, int row) {
  std::string out;
  for (int column = 1; column <= VideoState::kGraphicsColumns; ++column) {
    out.push_back(static_cast<char>(graphicsCell(state, row, column).value_or('#')));
  }
  return out;
}

}  // namespace keldrav
