// SPDX-License-Identifier: GPL-2.0-or-later
// The port on eight GPIO lines through the kernel's GPIO character device: the lines requested
// as outputs at start-up, and each byte one request that sets all eight at once, so that no
// sample passes through a mix of old and new bits.
#pragma once

#include <linux/gpio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/command_line/gpio_lines.h"
#include "host/machine/port_sink.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"

namespace keldrav {

// The system calls the GPIO port needs, one per ioctl, so that the requests and values can be
// checked without a chip. Each returns its result (a descriptor, or 0) or, on failure, the
// negated errno value.
class GpioSystem {
 public:
  virtual ~GpioSystem() = default;
  virtual int open(const std::string& path) = 0;  // read and write
  virtual int chipInfo(int chip, gpiochip_info& info) = 0;
  virtual int lineInfo(int chip, gpio_v2_line_info& info) = 0;            // of info.offset
  virtual int requestLines(int chip, gpio_v2_line_request& request) = 0;  // fills request.fd
  virtual int setValues(int lines, gpio_v2_line_values& values) = 0;
  virtual int close(int fd) = 0;
  // The name of the group that owns the file, when it can be found.
  virtual std::optional<std::string> ownerGroup(const std::string& path) = 0;
};

// The operating system's calls.
std::unique_ptr<GpioSystem> linuxGpioSystem();

inline constexpr const char* kGpioConsumer = "keldrav";

class GpioPort final : public PortSink {
 public:
  // Opens the chip and requests the lines as outputs, low, under the consumer name keldrav.
  // warnings receives the one line written if a byte cannot be set later on. Lines that do
  // not start give the line "cannot DO ... the GPIO chip CHIP: cause; what to do".
  static StartResult<std::unique_ptr<GpioPort>> open(const GpioLines& lines,
                                                     std::unique_ptr<GpioSystem> system,
                                                     Warnings warnings);

  // Releases the lines.
  ~GpioPort() override;
  GpioPort(const GpioPort&) = delete;
  GpioPort& operator=(const GpioPort&) = delete;

  void write(std::uint8_t value) override;

 private:
  GpioPort(std::string chip, std::unique_ptr<GpioSystem> system, int lines, Warnings warnings);

  std::string chip_;
  std::unique_ptr<GpioSystem> system_;
  int lines_;  // the descriptor of the requested lines
  Warnings warnings_;
  bool warned_ = false;
};

}  // namespace keldrav
