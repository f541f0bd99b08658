// SPDX-License-Identifier: GPL-2.0-or-later
// The GPIO port: the chip looked at, the eight lines requested, one value request per byte,
// the lines released at the end, and start-up failures told with the fix the user needs.
#include "host/port/gpio_port.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace keldrav {
namespace {

class LinuxGpioSystem final : public GpioSystem {
 public:
  int open(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
  }
  int chipInfo(int chip, gpiochip_info& info) override {
    return call(chip, GPIO_GET_CHIPINFO_IOCTL, &info);
  }
  int lineInfo(int chip, gpio_v2_line_info& info) override {
    return call(chip, GPIO_V2_GET_LINEINFO_IOCTL, &info);
  }
  int requestLines(int chip, gpio_v2_line_request& request) override {
    return call(chip, GPIO_V2_GET_LINE_IOCTL, &request);
  }
  int setValues(int lines, gpio_v2_line_values& values) override {
    return call(lines, GPIO_V2_LINE_SET_VALUES_IOCTL, &values);
  }
  int close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
  std::optional<std::string> ownerGroup(const std::string& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
      return std::nullopt;
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
      return std::nullopt;
    }
    return std::string(found->gr_name);
  }

 private:
  static int call(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument) < 0 ? -errno : 0;
  }
};

// A name the kernel gives in a fixed field, which a chip may fill to its last byte.
template <std::size_t Size>
std::string fieldText(const char (&field)[Size]) {
  return std::string(field, strnlen(field, Size));
}

std::string lineList(const GpioLines& lines) {
  std::string list;
  for (std::uint32_t offset : lines.offsets)
    list += (list.empty() ? "" : ",") + std::to_string(offset);
  return list;
}

std::string permissionFix(GpioSystem& system, const std::string& chip) {
  // A chip that root's own group owns has no group to join; gpio is the group that Raspberry
  // Pi OS gives its chips.
  const std::optional<std::string> group = system.ownerGroup(chip);
  if (group && *group != "root") {
    return "permission denied; join the group " + *group + " that owns it (usermod -aG " + *group +
           " $USER, then log in again)";
  }
  return "permission denied; join the group that owns the chip (gpio on Raspberry Pi OS: "
         "usermod -aG gpio $USER, then log in again)";
}

const char* const kNotAChip =
    "not a GPIO chip; give a chip's node such as /dev/gpiochip0 (ls /dev/gpiochip* lists them)";

std::string lineCount(std::uint32_t lines) {
  return "it has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         (lines > 1 ? ", 0 to " + std::to_string(lines - 1) : "");
}

// Which of the lines another program or driver holds, and its name for itself.
std::string busyLine(GpioSystem& system, int chip, const GpioLines& lines) {
  for (std::uint32_t offset : lines.offsets) {
    gpio_v2_line_info info{};
    info.offset = offset;
    if (system.lineInfo(chip, info) < 0 || (info.flags & GPIO_V2_LINE_FLAG_USED) == 0)
      continue;
    const std::string name = fieldText(info.name);
    const std::string consumer = fieldText(info.consumer);
    return "line " + std::to_string(offset) + (name.empty() ? "" : " (" + name + ")") +
           " is in use by " + (consumer.empty() ? "a driver that gives no name" : consumer) +
           "; free it or choose another line";
  }
  return "a line is in use by another program or driver; free it or choose other lines";
}

}  // namespace

std::unique_ptr<GpioSystem> linuxGpioSystem() {
  return std::make_unique<LinuxGpioSystem>();
}

StartResult<std::unique_ptr<GpioPort>> GpioPort::open(const GpioLines& lines,
                                                      std::unique_ptr<GpioSystem> system,
                                                      Warnings warnings) {
  const std::string& chipPath = lines.chip;
  const int chip = system->open(chipPath);
  if (chip < 0) {
    const int error = -chip;
    std::string cause = std::strerror(error);
    if (error == ENOENT)
      cause = "no such chip; ls /dev/gpiochip* lists the chips there are";
    else if (error == EACCES || error == EPERM)
      cause = permissionFix(*system, chipPath);
    return deviceError("cannot open the GPIO chip " + chipPath + ": " + cause);
  }
  // The chip descriptor is only needed until the lines are held: theirs is a descriptor of
  // its own.
  auto failed = [&](const std::string& doing, const std::string& cause) {
    system->close(chip);
    return deviceError("cannot " + doing + " the GPIO chip " + chipPath + ": " + cause);
  };

  gpiochip_info chipInfo{};
  if (const int result = system->chipInfo(chip, chipInfo); result < 0) {
    return failed("read", -result == ENOTTY ? kNotAChip : std::strerror(-result));
  }
  for (std::uint32_t offset : lines.offsets) {
    if (offset >= chipInfo.lines) {
      return failed("request line " + std::to_string(offset) + " of",
                    "no such line; " + lineCount(chipInfo.lines));
    }
  }

  gpio_v2_line_request request{};
  for (std::size_t i = 0; i < lines.offsets.size(); ++i)
    request.offsets[i] = lines.offsets[i];
  request.num_lines = GpioLines::kCount;
  std::strncpy(request.consumer, kGpioConsumer, sizeof request.consumer - 1);
  request.config.flags = GPIO_V2_LINE_FLAG_OUTPUT;  // driven low until the first byte
  if (const int result = system->requestLines(chip, request); result < 0) {
    const int error = -result;
    std::string cause = std::strerror(error);
    if (error == EBUSY)
      cause = busyLine(*system, chip, lines);
    else if (error == EINVAL)
      cause = "the chip refuses one of them; " + lineCount(chipInfo.lines);
    else if (error == ENOTTY)
      cause = "this kernel lacks the GPIO interface v2 (Linux 5.10 or later has it)";
    return failed("request the lines " + lineList(lines) + " of", cause);
  }
  system->close(chip);
  return std::unique_ptr<GpioPort>(new GpioPort(chipPath, std::move(system), request.fd, warnings));
}

GpioPort::GpioPort(std::string chip, std::unique_ptr<GpioSystem> system, int lines,
                   Warnings warnings)
    : chip_(std::move(chip)), system_(std::move(system)), lines_(lines), warnings_(warnings) {}

GpioPort::~GpioPort() {
  system_->close(lines_);
}

void GpioPort::write(std::uint8_t value) {
  // Bit i of the values is the i-th requested line, D(i).
  gpio_v2_line_values values{};
  values.bits = value;
  values.mask = 0xFF;
  const int result = system_->setValues(lines_, values);
  // The program expects nothing back from a port write; failing lines are told once.
  if (result < 0 && !warned_) {
    warned_ = true;
    warnings_ << "keldrav: setting the GPIO lines of " << printableLine(chip_)
              << " failed: " << std::strerror(-result) << "; playing goes on\n";
  }
}

}  // namespace keldrav
