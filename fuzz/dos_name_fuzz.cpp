// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target of DOS name resolution: resolveDosName on arbitrary names, current drives and
// current directories. A resolved path must be one that can be opened as it stands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "pc/code_page_437.h"
#include "storage/dos_name.h"

namespace keldrav {
namespace {

using fuzz::require;

constexpr std::size_t kLongestPath = 129;

std::string upperCased(std::string_view text) {
  std::string out;
  for (char c : text)
    out.push_back(upperCase(c));
  return out;
}

bool isForbidden(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

// The drives of one run: which letters exist and where each one stands. The directory is
// given as the system gives it, in upper case.
struct Drives {
  char current = 'C';
  std::uint8_t existing = 0;  // bit n: the letters A + n, A + n + 8, ... exist
  std::string directory;

  std::optional<std::string> currentDirectory(char drive) const {
    if (drive < 'A' || drive > 'Z' || ((existing >> ((drive - 'A') % 8)) & 1) == 0)
      return std::nullopt;
    return directory;
  }
};

ResolvedName resolve(std::string_view name, const Drives& drives) {
  return resolveDosName(name, drives.current,
                        [&drives](char drive) { return drives.currentDirectory(drive); });
}

// One component of a resolved path: a name of 1 to 8 characters, then optionally a dot and an
// extension of 1 to 3, with no byte that a name may not hold and nothing in lower case.
void checkComponent(std::string_view component, bool last) {
  require(!component.empty(), "no empty component");
  const std::size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  require(!name.empty() && name.size() <= 8, "the name part holds 1 to 8 characters");
  if (dot != std::string_view::npos) {
    const std::string_view extension = component.substr(dot + 1);
    require(!extension.empty() && extension.size() <= 3, "the extension holds 1 to 3 characters");
    require(extension.find('.') == std::string_view::npos, "one dot at most");
  }
  for (char c : component) {
    require(!isForbidden(c), "no forbidden byte");
    require(c != '/', "no slash");
    require(!(c >= 'a' && c <= 'z'), "upper case only");
    if (last)
      require(c != '*' && c != '?', "no wildcard in the last component");
  }
}

void checkName(std::string_view name, const Drives& drives) {
  const ResolvedName resolved = resolve(name, drives);
  require(resolved.error == ErrorNumber::None ||
              resolved.error == ErrorNumber::BadFileNameOrNumber ||
              resolved.error == ErrorNumber::BadFileName ||
              resolved.error == ErrorNumber::DeviceUnavailable,
          "the errors are 52, 64 and 68");
  require((resolved.error == ErrorNumber::BadFileNameOrNumber) == name.empty(),
          "error 52 is the empty name");

  const ResolvedName upper = resolve(upperCased(name), drives);
  require(upper.error == resolved.error && upper.path == resolved.path,
          "names in either case resolve alike");
  if (resolved.error != ErrorNumber::None) {
    require(resolved.path.empty(), "a refused name has no path");
    return;
  }

  const std::string& path = resolved.path;
  require(path.size() >= 3 && path.size() <= kLongestPath, "the path holds 3 to 129 characters");
  const char drive = name.size() >= 2 && name[1] == ':' ? upperCase(name[0]) : drives.current;
  require(path[0] == drive && path[1] == ':' && path[2] == '\\', "the path starts at a root");
  std::size_t start = 3;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    const bool last = end == std::string::npos;
    if (last)
      end = path.size();
    checkComponent(std::string_view(path).substr(start, end - start), last);
    start = end + 1;
  }
  require(path.size() == 3 || path.back() != '\\', "no separator at the end");

  const ResolvedName again = resolve(path, drives);
  require(again.error == ErrorNumber::None && again.path == path,
          "a resolved path resolves to itself");
}

}  // namespace
}  // namespace keldrav

// The first bytes choose the drives: the current letter, which letters exist and the length
// of the current directory that follows; the rest is the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  keldrav::Drives drives;
  drives.current = static_cast<char>('A' + data[0] % 26);
  drives.existing = data[1];
  const std::size_t directoryLength = std::min<std::size_t>(data[2] % 160, size - 3);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  drives.directory = keldrav::upperCased(rest.substr(0, directoryLength));
  keldrav::checkName(rest.substr(directoryLength), drives);
  return 0;
}
