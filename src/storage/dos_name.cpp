// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file names and their resolution into the path that is opened.
#include "storage/dos_name.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "pc/code_page_437.h"
#include "pc/file_services.h"
#include "pc/machine.h"

namespace keldrav {

namespace {

// The limit counts the whole finished path, drive, colon and backslashes included: 129 characters
// pass, 130 are refused.
constexpr std::size_t kLongestPath = 129;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Names of the runtime's own device channels; none of them can be opened here.
constexpr std::array<std::string_view, 9> kDeviceChannels{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

constexpr bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

constexpr bool isForbidden(char c) {
  // Compared as unsigned, because a byte from 0x80 up could be negative as a plain char and fall
  // below 0x20. * and ? are not refused here; the wildcard flag deals with them.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || c == '"' || c == '+' || c == ',' || (byte >= 0x3A && byte <= 0x3E) ||
         c == '[' || c == ']' || c == '|';
}

// Only a name with a colon in fifth place matches, in either case and whatever follows: "com1:x"
// does, "COM1" goes on as an ordinary file name.
bool namesDeviceChannel(std::string_view name) {
  if (name.size() < 5 || name[4] != ':')
    return false;
  std::string device;
  for (char c : name.substr(0, 4))
    device.push_back(upperCase(c));
  for (std::string_view channel : kDeviceChannels) {
    if (device == channel)
      return true;
  }
  return false;
}

// A component in its 8.3 form, or nothing when it may not be a file name. The name part
// keeps 8 characters: a ninth one starts the extension as if a dot stood before it.
std::optional<std::string> shortForm(std::string_view component) {
  // front() needs a component that is not empty; addComponent has already dealt with empty ones,
  // "." and "..".
  if (component.front() == '.')
    return std::nullopt;
  std::string name;
  std::string extension;
  bool inExtension = false;
  for (char c : component) {
    if (isForbidden(c))
      return std::nullopt;
    if (c == '.') {
      if (inExtension)
        return std::nullopt;
      inExtension = true;
      continue;
    }
    // "SIGNAL123" becomes "SIGNAL12.3". A dot after such an overflow counts as a second dot, so
    // "SIGNAL123.TXT" is refused.
    if (!inExtension && name.size() == kNameLength)
      inExtension = true;
    if (!inExtension) {
      name.push_back(c);
    } else if (extension.size() < kExtensionLength) {
      // Characters past the third are dropped, though still checked: "A.TEXT" gives "A.TEX".
      extension.push_back(c);
    }
  }
  if (extension.empty())
    return name;
  return name + "." + extension;
}

struct Component {
  std::string shortName;
  bool wildcard = false;  // the name as given held * or ?
};

// Applies one component of the path; false when the name is refused.
bool addComponent(std::vector<Component>& components, std::string_view component) {
  if (component.empty() || component == ".")
    return true;
  if (component == "..") {
    // There is nothing above the root to go up to, so the name is refused.
    if (components.empty())
      return false;
    components.pop_back();
    return true;
  }
  std::optional<std::string> shortName = shortForm(component);
  if (!shortName)
    return false;
  // Looked for in the full component, since shortening can drop the mark: "A.TXT*" is stored as
  // "A.TXT".
  const bool wildcard = component.find_first_of("*?") != std::string_view::npos;
  components.push_back({std::move(*shortName), wildcard});
  return true;
}

bool addComponents(std::vector<Component>& components, std::string_view path) {
  std::size_t start = 0;
  // An empty path or a closing separator yields one empty component, which addComponent skips.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end]))
      ++end;
    if (!addComponent(components, path.substr(start, end - start)))
      return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// With drive C in "DIR", "sub\..\a.txt" stacks DIR and SUB, drops SUB again and gives
// "C:\DIR\A.TXT".
ResolvedName resolveDosName(std::string_view name, char currentDrive,
                            const CurrentDirectory& currentDirectory) {
  constexpr ErrorNumber kEmpty = ErrorNumber::BadFileNameOrNumber;
  constexpr ErrorNumber kBadName = ErrorNumber::BadFileName;
  constexpr ErrorNumber kUnavailable = ErrorNumber::DeviceUnavailable;
  if (name.empty())
    return {{}, kEmpty};
  if (namesDeviceChannel(name))
    return {{}, kUnavailable};

  char drive = currentDrive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    drive = upperCase(name[0]);
    rest = name.substr(2);
  }
  std::vector<Component> components;
  // "C:A.TXT" has no separator after the drive, so it too starts from that drive's current
  // directory. An absolute path never asks for the directory, so a missing drive goes unnoticed
  // here.
  if (rest.empty() || !isSeparator(rest.front())) {
    const std::optional<std::string> directory = currentDirectory(drive);
    if (!directory)
      return {{}, kUnavailable};
    if (!addComponents(components, *directory))
      return {{}, kBadName};
  }
  std::string upper;
  for (char c : rest)
    upper.push_back(upperCase(c));
  if (!addComponents(components, upper))
    return {{}, kBadName};
  if (!components.empty() && components.back().wildcard)
    return {{}, kBadName};

  std::string path{drive, ':', '\\'};
  for (std::size_t index = 0; index < components.size(); ++index) {
    // The root already ends in a backslash, so one is added only between components; with none
    // left the path is "C:\".
    if (index > 0)
      path.push_back('\\');
    path += components[index].shortName;
  }
  if (path.size() > kLongestPath)
    return {{}, kBadName};
  return {std::move(path), ErrorNumber::None};
}

std::string resolveFileName(std::string_view name, Step step) {
  FileServices& files = machine().files();
  ResolvedName resolved = resolveDosName(
      name, files.currentDrive(), [&files](char drive) { return files.currentDirectory(drive); });
  if (resolved.error != ErrorNumber::None)
    raiseError(resolved.error, step);
  // A member is not moved implicitly on return, hence the explicit move.
  return std::move(resolved.path);
}

}  // namespace keldrav
