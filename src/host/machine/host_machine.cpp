// SPDX-License-Identifier: GPL-2.0-or-later
// The host's machine services.
#include "host/machine/host_machine.h"

#include <cassert>

#include "host/process/end_request.h"

#include "pc/video_memory.h"

namespace keldrav {

// Joins the program's machine calls to the host: keys, bell, files and port go to the objects set
// through the use methods, the standard streams to members held here. Port writes add to a running
// count, which each key check that gets past the window's close compares with the count it saw
// last. The key source and the bell must be set before their first use, as neither is tested for
// null.
HostMachine::HostMachine(bool stdinConsole, bool stdoutConsole)
    : stdinConsole_(stdinConsole), stdoutConsole_(stdoutConsole), standardOutput_(stdoutConsole) {}

KeyState HostMachine::checkKey() {
  endRunOnTerminationSignal();
  // The window's close ends the run whatever the keys come from, a key script included.
  if (closeAsked())
    return KeyState::Shutdown;
  const std::uint64_t videoChangesNow = videoChanges();
  const bool portQuiet = portBytes_ == portBytesAtLastCheck_;
  // Told once per run of writes: after 3 bytes the next check sees the count changed, the one
  // after finds it equal and calls idle(), and later ones find portIdle_ set.
  if (portQuiet && !portIdle_ && port_ != nullptr) {
    port_->idle();
    portIdle_ = true;
  }
  const bool quiet = videoChangesNow == videoChangesAtLastCheck_ && portQuiet;
  videoChangesAtLastCheck_ = videoChangesNow;
  portBytesAtLastCheck_ = portBytes_;
  return keys_->checkKey(quiet);
}

KeyPress HostMachine::takeKey() {
  return keys_->takeKey();
}

void HostMachine::discardKeys() {
  keys_->discardKeys();
}

void HostMachine::bell() {
  bell_->ring();
}

std::optional<std::uint8_t> HostMachine::readStdinByte() {
  endRunOnTerminationSignal();
  return standardInput_.readByte();
}

void HostMachine::writeStdout(std::uint8_t character) {
  endRunOnTerminationSignal();
  standardOutput_.write(character);
}

void HostMachine::writePortBytes(std::uint16_t /*port*/, std::span<const std::uint8_t> values) {
  endRunOnTerminationSignal();
  // Counted even with no port set, so that a program writing to it is not taken for quiet.
  portBytes_ += values.size();
  portIdle_ = false;
  if (port_ != nullptr)
    port_->write(values);
}

FileServices& HostMachine::files() {
  assert(files_ != nullptr);
  return *files_;
}

}  // namespace keldrav
