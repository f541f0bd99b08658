// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the desktop module: from beside the binary (the build tree), else from its installed
// place relative to the binary (KELDRAV_DESKTOP_MODULE_DIR), once for the process; it stays
// loaded, since the sinks and the window it made live to the end of the run. Its unresolved
// names (the program, the host's rooms below the window) are this binary's own, which exports
// them for it.
#include "host/desktop_loader/desktop_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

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

StartResult<const DesktopModule*> loadModule() {
  const std::string folder = binaryFolder();
  const std::string beside = folder + kModuleFile;
  const std::string installed = folder + KELDRAV_DESKTOP_MODULE_DIR + "/" + kModuleFile;
  std::string failure;
  for (const std::string& path : {beside, installed}) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
      continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<DesktopModuleEntry>(::dlsym(module, kDesktopModuleEntry))
               : nullptr;
    if (entry)
      return entry();
    failure = path + ": " + ::dlerror();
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
