// SPDX-License-Identifier: GPL-2.0-or-later
// The ppdev port: the claim at start-up, one data write per byte, the release at the end, and
// start-up failures told with the fix the user needs.
#include "host/port/ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace keldrav {
namespace {

class LinuxPpdevSystem final : public PpdevSystem {
 public:
  int open(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
  }
  int ioctl(int fd, unsigned long request, void* argument) override {
    return ::ioctl(fd, request, argument) < 0 ? -errno : 0;
  }
  int close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
};

// What went wrong and what the user can do about it.
std::string causeAndFix(int error) {
  switch (error) {
    case ENOENT:
      return "no such device node; load the parport_pc and ppdev modules (modprobe parport_pc "
             "ppdev)";
    case EACCES:
    case EPERM:
      return "permission denied; join the group lp (usermod -aG lp $USER, then log in again)";
    case ENXIO:
    case ENODEV:
      return "no parallel port behind this device node; check that the port is enabled and "
             "that parport_pc found it";
    case ENOTTY:
      return "not a ppdev device; give a ppdev node such as /dev/parport0";
    case EBUSY:
      return "the port is busy, held by another program or driver; end that one and try again";
    default:
      return std::strerror(error);
  }
}

}  // namespace

std::unique_ptr<PpdevSystem> linuxPpdevSystem() {
  return std::make_unique<LinuxPpdevSystem>();
}

StartResult<std::unique_ptr<PpdevPort>> PpdevPort::open(const std::string& device,
                                                        std::unique_ptr<PpdevSystem> system,
                                                        Warnings warnings) {
  auto failed = [&device](const char* doing, int error) {
    StartError failure = deviceError(std::string(doing) + " the parallel port " + device + ": " +
                                     causeAndFix(error));
    failure.systemError = error;
    return failure;
  };
  const int fd = system->open(device);
  if (fd < 0) {
    return failed("cannot open", -fd);
  }
  // PPCLAIM alone, without PPEXCL, so that a printer driver can still share the port.
  if (const int result = system->ioctl(fd, PPCLAIM, nullptr); result < 0) {
    system->close(fd);
    return failed("cannot claim", -result);
  }
  int forward = 0;  // zero drives the data lines
  if (const int result = system->ioctl(fd, PPDATADIR, &forward); result < 0) {
    system->ioctl(fd, PPRELEASE, nullptr);
    system->close(fd);
    return failed("cannot set the data lines to output on", -result);
  }
  return std::unique_ptr<PpdevPort>(new PpdevPort(device, std::move(system), fd, warnings));
}

PpdevPort::PpdevPort(std::string device, std::unique_ptr<PpdevSystem> system, int fd,
                     Warnings warnings)
    : device_(std::move(device)), system_(std::move(system)), fd_(fd), warnings_(warnings) {}

PpdevPort::~PpdevPort() {
  system_->ioctl(fd_, PPRELEASE, nullptr);
  system_->close(fd_);
}

void PpdevPort::write(std::uint8_t value) {
  unsigned char data = value;
  const int result = system_->ioctl(fd_, PPWDATA, &data);
  // The program expects nothing back from a port write; a failing port is told once.
  if (result < 0 && !warned_) {
    warned_ = true;
    warnings_ << "keldrav: writing to the parallel port " << printableLine(device_)
              << " failed: " << std::strerror(-result) << "; playing goes on\n";
  }
}

}  // namespace keldrav
