// SPDX-License-Identifier: GPL-2.0-or-later
// The real machine behind the program: the keyboard of the window or of a key script, its bell,
// the process's standard streams, and the port sinks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "host/machine/bell.h"
#include "host/machine/key_source.h"
#include "host/machine/port_sink.h"
#include "host/machine/standard_streams.h"
#include "pc/file_services.h"
#include "pc/machine.h"

namespace keldrav {

class HostMachine : public Machine {
 public:
  HostMachine(bool stdinConsole, bool stdoutConsole);

  void useKeys(KeySource& keys) { keys_ = &keys; }
  void useBell(Bell& bell) { bell_ = &bell; }
  // Where port writes go; none until the sinks have started.
  void usePort(PortSink* port) { port_ = port; }
  // The drives behind files(): the host's DosDrive.
  void useFiles(FileServices& files) { files_ = &files; }
  // Bytes a redirected standard input gives before its own, as if they came first in it;
  // typed is called once the last of them has been read.
  void typeBeforeStdin(std::string bytes, std::function<void()> typed) {
    standardInput_.typeFirst(std::move(bytes), std::move(typed));
  }

  KeyState checkKey() override;
  KeyPress takeKey() override;
  void discardKeys() override;
  void bell() override;
  bool stdinIsConsole() override { return stdinConsole_; }
  std::optional<std::uint8_t> readStdinByte() override;
  bool stdoutIsConsole() override { return stdoutConsole_; }
  void writeStdout(std::uint8_t character) override;
  // Sends what is buffered for the standard output, or says why it could not.
  void finishStdout() { standardOutput_.finish(); }
  void writePortBytes(std::uint16_t port, std::span<const std::uint8_t> values) override;
  FileServices& files() override;

 private:
  KeySource* keys_ = nullptr;
  Bell* bell_ = nullptr;
  FileServices* files_ = nullptr;
  bool stdinConsole_;
  bool stdoutConsole_;
  PortSink* port_ = nullptr;
  std::uint64_t portBytes_ = 0;
  std::uint64_t portBytesAtLastCheck_ = 0;
  bool portIdle_ = true;  // told to the port since its last write
  std::uint64_t videoChangesAtLastCheck_ = 0;
  StandardInput standardInput_;
  StandardOutput standardOutput_;
};

}  // namespace keldrav
