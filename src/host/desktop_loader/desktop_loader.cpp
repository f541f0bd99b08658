// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the desktop module: from beside the binary (the build tree), else from its installed
// place relative to the binary (KELDRAV_DESKTOP_MODULE_DIR), once for the process; it stays
// loaded, since the sinks and the window it made live to the end of the run. Its unresolved
// names (the program, the host's rooms below the window) are this binary's own, which exports
// them for it. The file is checked before it is mapped: the loader maps its segments from the
// file, and a segment past the end of a file cut short ends the process with SIGBUS.
#include "host/desktop_loader/desktop_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace keldrav {
namespace {

constexpr const char* kModuleFile = "keldrav-desktop.so";

// The folder of the running binary, with its final slash; empty when it cannot be read.
std::string binaryFolder() {
  std::vector<char> path(4096);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
    return "";
  const std::string binary(path.data(), static_cast<std::size_t>(length));
  return binary.substr(0, binary.rfind('/') + 1);
}

// Whether bytes [offset, offset + length) lie within a file of size bytes.
bool within(std::uint64_t size, std::uint64_t offset, std::uint64_t length) {
  return offset <= size && length <= size - offset;
}

// Why the module file cannot be mapped whole, or nothing. Only a shared object of this
// machine's class is looked into: the loader refuses anything else itself, before it maps it.
std::optional<std::string> cutShort(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return "not a regular file";
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ElfW(Ehdr) header{};
  if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)))
    return std::nullopt;
  const std::string problem =
      "cut short or damaged: its headers reach past its " + std::to_string(size) + " bytes";
  if (!within(size, header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize) ||
      !within(size, header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize))
    return problem;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const auto tableSize = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
  if (::pread(fd, segments.data(), static_cast<std::size_t>(tableSize),
              static_cast<off_t>(header.e_phoff)) != tableSize)
    return problem;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && !within(size, segment.p_offset, segment.p_filesz))
      return problem;
  }
  return std::nullopt;
}

// The module at path mapped, or why not: its line without the advice.
StartResult<const DesktopModule*> openModule(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO waits for none
  if (fd < 0)
    return deviceError(path + ": " + std::strerror(errno));
  const std::optional<std::string> problem = cutShort(fd);
  ::close(fd);
  if (problem)
    return deviceError(path + ": " + *problem);
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry =
      module ? reinterpret_cast<DesktopModuleEntry>(::dlsym(module, kDesktopModuleEntry)) : nullptr;
  if (!entry)
    return deviceError(::dlerror());  // which names the path
  return entry();
}

StartResult<const DesktopModule*> loadModule() {
  const std::string folder = binaryFolder();
  const std::string beside = folder + kModuleFile;
  const std::string installed = folder + KELDRAV_DESKTOP_MODULE_DIR + "/" + kModuleFile;
  std::string failure;
  for (const std::string& path : {beside, installed}) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
      continue;
    auto opened = openModule(path);
    if (opened)
      return opened;
    failure = opened.error().line;
    break;
  }
  if (failure.empty())
    failure = installed + ": no such file";
  return deviceError("cannot load the window and sound card of " + failure +
                     "; reinstall keldrav, or play headless (--video=none) without --audio");
}

}  // namespace

const StartResult<const DesktopModule*>& desktopModule() {
  static const StartResult<const DesktopModule*> loaded = loadModule();
  return loaded;
}

StartResult<std::unique_ptr<PortSink>> openDesktopSoundCard(unsigned rate, unsigned volume,
                                                            Warnings warnings) {
  const auto& module = desktopModule();
  if (!module)
    return StartError{module.error().status, "--audio: " + module.error().line};
  return (*module)->soundCard(rate, volume, warnings);
}

}  // namespace keldrav
