// The real machine behind the program: the keyboard of the window or of a key script, its bell,
// the process's standard streams, and the port sinks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/machine/bell.h"
#include "host/machine/key_source.h"
#include "host/machine/port_sink.h"
#include "pc/file_services.h"
#include "pc/machine.h"

namespace keldrav {

// A standard stream counts as redirected when it is a regular file or a pipe; anything else
// (a terminal, /dev/null, a closed stream) counts as the console.
bool isRedirected(int fd);

// The standard streams (descriptors 0 to 2) that were closed at start. Each one gets /dev/null
// in its place, so that no file opened later takes its number: a record file would otherwise
// receive what the program writes on standard error.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};
ClosedStreams fillClosedStandardStreams();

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
  void typeBeforeStdin(std::string bytes, std::function<void()> typed);

  KeyState checkKey() override;
  KeyPress takeKey() override;
  void discardKeys() override;
  void bell() override;
  bool stdinIsConsole() override { return stdinConsole_; }
  std::optional<std::uint8_t> readStdinByte() override;
  bool stdoutIsConsole() override { return stdoutConsole_; }
  void writeStdout(std::uint8_t character) override;
  // Sends what is buffered for the standard output. When it could not all be written (a full
  // disk), the cause and the last line written (the program's last words, a fatal report
  // among them) go to standard error, so they are not lost without a word.
  void finishStdout();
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
  static constexpr std::size_t kKeptLine = 256;
  int stdoutError_ = 0;  // the first failure of a write to standard output
  std::string currentLine_;
  std::string lastLine_;
  // Redirected standard input, read here rather than through stdio so that a wait for the
  // next byte of a pipe can end on a termination signal.
  std::array<std::uint8_t, 4096> stdinBytes_{};
  std::size_t stdinAt_ = 0;
  std::size_t stdinEnd_ = 0;
  bool stdinEnded_ = false;
  std::string stdinTyped_;
  std::size_t stdinTypedAt_ = 0;
  std::function<void()> stdinTypedDone_;
};

}  // namespace keldrav
