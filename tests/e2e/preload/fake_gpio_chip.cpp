// SPDX-License-Identifier: GPL-2.0-or-later
// A GPIO chip for end-to-end runs, loaded into keldrav with LD_PRELOAD: an ordinary file
// stands for the chip's node, and the chip's ioctls on it are answered here instead of by the
// kernel. Every line request and release is logged; the values of each set become one byte of
// a file of their own, so a run's bytes can be held against its record. Everything else goes
// on to the C library.
//   KELDRAV_FAKE_GPIO_CHIP    the file that is the chip
//   KELDRAV_FAKE_GPIO_LINES   how many lines the chip has (default 32)
//   KELDRAV_FAKE_GPIO_BUSY    a line held by another consumer, "other-program"
//   KELDRAV_FAKE_GPIO_LOG     where the requests, releases and faults are logged, one a line
//   KELDRAV_FAKE_GPIO_VALUES  where the values set go, one byte each
//   KELDRAV_FAKE_GPIO_SET_US  how long each set takes, in microseconds (default 0), as a slow
//                             bus's would
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int linesFd = -1;  // the descriptor handed out for the requested lines

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// In 64 bits, so that every line offset compares with it as itself on 32-bit machines too.
std::int64_t number(const char* name, std::int64_t otherwise) {
  const char* value = setting(name);
  return *value != '\0' ? std::strtoll(value, nullptr, 10) : otherwise;
}

void log(const std::string& line) {
  const int fd =
      ::open(setting("KELDRAV_FAKE_GPIO_LOG"), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) {
    // Nothing to do: a missing line fails the test that reads the log.
  }
  ::close(fd);
}

bool isChip(int fd) {
  struct stat chip {};
  struct stat opened {};
  return ::stat(setting("KELDRAV_FAKE_GPIO_CHIP"), &chip) == 0 && ::fstat(fd, &opened) == 0 &&
         chip.st_dev == opened.st_dev && chip.st_ino == opened.st_ino;
}

int fail(int error) {
  errno = error;
  return -1;
}

template <std::size_t Size>
void fill(char (&field)[Size], const std::string& text) {
  std::memset(field, 0, Size);
  std::memcpy(field, text.data(), std::min(text.size(), Size - 1));
}

int chipIoctl(unsigned long request, void* argument) {
  const std::int64_t lineCount = number("KELDRAV_FAKE_GPIO_LINES", 32);
  const std::int64_t busy = number("KELDRAV_FAKE_GPIO_BUSY", -1);
  if (request == GPIO_GET_CHIPINFO_IOCTL) {
    auto& info = *static_cast<gpiochip_info*>(argument);
    fill(info.name, "gpiochip9");
    fill(info.label, "keldrav-test-chip");
    info.lines = static_cast<__u32>(lineCount);
    return 0;
  }
  if (request == GPIO_V2_GET_LINEINFO_IOCTL) {
    auto& info = *static_cast<gpio_v2_line_info*>(argument);
    if (info.offset >= lineCount)
      return fail(EINVAL);
    const __u32 offset = info.offset;
    std::memset(&info, 0, sizeof info);
    info.offset = offset;
    fill(info.name, "GPIO" + std::to_string(offset));
    if (offset == busy) {
      info.flags = GPIO_V2_LINE_FLAG_USED | GPIO_V2_LINE_FLAG_OUTPUT;
      fill(info.consumer, "other-program");
    }
    return 0;
  }
  if (request == GPIO_V2_GET_LINE_IOCTL) {
    auto& lines = *static_cast<gpio_v2_line_request*>(argument);
    std::string line = "request";
    for (__u32 i = 0; i < lines.num_lines && i < GPIO_V2_LINES_MAX; ++i) {
      if (lines.offsets[i] >= lineCount)
        return fail(EINVAL);
      if (lines.offsets[i] == busy)
        return fail(EBUSY);
      line += (i == 0 ? " " : ",") + std::to_string(lines.offsets[i]);
    }
    line += " flags " + std::to_string(lines.config.flags) + " consumer " +
            std::string(lines.consumer, strnlen(lines.consumer, sizeof lines.consumer));
    const int fd =
        ::open(setting("KELDRAV_FAKE_GPIO_VALUES"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
      return -1;
    log(line);
    linesFd = fd;
    lines.fd = fd;
    return 0;
  }
  log("unknown chip ioctl " + std::to_string(request));
  return fail(EINVAL);
}

int linesIoctl(unsigned long request, void* argument) {
  if (request != GPIO_V2_LINE_SET_VALUES_IOCTL) {
    log("unknown lines ioctl " + std::to_string(request));
    return fail(EINVAL);
  }
  const auto& values = *static_cast<gpio_v2_line_values*>(argument);
  if (values.mask != 0xFF || (values.bits & ~values.mask) != 0)
    log("set " + std::to_string(values.bits) + " mask " + std::to_string(values.mask));
  const auto byte = static_cast<unsigned char>(values.bits);
  static const std::int64_t setTime = number("KELDRAV_FAKE_GPIO_SET_US", 0);
  if (setTime > 0)
    ::usleep(static_cast<useconds_t>(setTime));
  return ::write(linesFd, &byte, 1) == 1 ? 0 : -1;
}

}  // namespace

extern "C" {

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (fd >= 0 && fd == linesFd)
    return linesIoctl(request, argument);
  if (_IOC_TYPE(request) == 0xB4 && isChip(fd))
    return chipIoctl(request, argument);
  using Ioctl = int (*)(int, unsigned long, ...);
  static const auto next = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
  return next(fd, request, argument);
}

int close(int fd) {
  if (fd >= 0 && fd == linesFd) {
    linesFd = -1;
    log("release");
  }
  using Close = int (*)(int);
  static const auto next = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  return next(fd);
}

}  // extern "C"
