// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file to open: it must be a file the program itself can load by the name typed.
#include "host/drive/file_to_open.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/drive/dos_drive.h"
#include "pc/code_page_437.h"
#include "storage/dos_name.h"

namespace keldrav {
namespace {

// The name in the PC's character set, when each of its characters has a code there.
std::optional<std::string> pcCodesOf(std::string_view name) {
  const auto characters = decodeUtf8(name);
  if (!characters)
    return std::nullopt;
  std::string codes;
  for (const char32_t character : *characters) {
    const auto code = codeOfUnicode(character);
    if (!code)
      return std::nullopt;
    codes.push_back(static_cast<char>(*code));
  }
  return codes;
}

// The DOS name that the program opens for the name typed at the load screen, when it is the
// name as it stands, upper case apart: nothing cut short, no blank the answer line would trim.
std::optional<std::string> wholeDosName(const std::string& codes) {
  if (codes.find_first_of(" \\/") != std::string::npos)
    return std::nullopt;
  const ResolvedName resolved = resolveDosName(codes, 'C', [](char drive) {
    return drive == 'C' ? std::optional<std::string>("") : std::nullopt;
  });
  std::string upper;
  for (const char c : codes)
    upper.push_back(upperCase(c));
  if (resolved.error != ErrorNumber::None || resolved.path != "C:\\" + upper)
    return std::nullopt;
  return upper;
}

}  // namespace

StartResult<FileToOpen> locateFileToOpen(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given(path);
  std::error_code error;
  const fs::file_status status = fs::status(given, error);
  if (!fs::exists(status))
    return usageError(path + ": no such signal file");
  if (!fs::is_regular_file(status))
    return usageError(path + ": not a signal file but a " +
                      (fs::is_directory(status) ? "directory" : "device or other special file"));
  FileToOpen file;
  file.name = given.filename().string();
  file.folder = given.has_parent_path() ? given.parent_path().string() : ".";
  const auto codes = pcCodesOf(file.name);
  const auto dosName = codes ? wholeDosName(*codes) : std::nullopt;
  if (!dosName) {
    return usageError(path +
                      ": not a DOS file name (up to 8 characters, a dot and up to 3, without "
                      "blanks), so the program cannot load it; rename or copy it to such a name");
  }
  if (namesDosDevice(*dosName))
    return usageError(path + ": the name of a DOS device, so the program cannot load it");
  const std::string reached = hostEntryFor(file.folder, *dosName);
  if (reached != file.name) {
    return usageError(path + ": " + reached +
                      " in the same folder has the same DOS name and would be loaded instead");
  }
  return file;
}

}  // namespace keldrav
