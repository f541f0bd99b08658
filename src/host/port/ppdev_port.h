// SPDX-License-Identifier: GPL-2.0-or-later
// The real parallel port through the Linux ppdev driver: claimed, data lines driven, and one
// PPWDATA per byte. write() is never used on the device: it would run the printer handshake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/machine/port_sink.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

// The system calls the port needs, so their order can be checked without a port.
// Each returns its result (a descriptor, or 0) or, on failure, the negated errno value.
class PpdevSystem {
 public:
  virtual ~PpdevSystem() = default;
  virtual int open(const std::string& path) = 0;  // read and write
  virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual int close(int fd) = 0;
};

// The operating system's calls.
std::unique_ptr<PpdevSystem> linuxPpdevSystem();

inline constexpr const char* kDefaultPortDevice = "/dev/parport0";

class PpdevPort final : public PortSink {
 public:
  // Opens the device, claims the port (shared, never exclusive) and sets the data lines to
  // output. warnings receives the one line written if a byte cannot be sent later on. A port
  // that does not start gives the line "cannot DO the parallel port DEVICE: cause; what to do".
  static StartResult<std::unique_ptr<PpdevPort>> open(const std::string& device,
                                                      std::unique_ptr<PpdevSystem> system,
                                                      Warnings warnings);

  // Releases the port and closes the device.
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  void write(std::uint8_t value) override;

 private:
  PpdevPort(std::string device, std::unique_ptr<PpdevSystem> system, int fd, Warnings warnings);

  std::string device_;
  std::unique_ptr<PpdevSystem> system_;
  int fd_;
  Warnings warnings_;
  bool warned_ = false;
};

}  // namespace keldrav
