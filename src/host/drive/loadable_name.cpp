// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the load screen finds a file by its name.
#include "host/drive/loadable_name.h"

#include "console/line_input.h"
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
// name as it stands, upper case apart: the answer line keeps it whole and DOS cuts nothing.
std::optional<std::string> wholeDosName(const std::string& codes) {
  if (codes.empty() || codes.find_first_of("\\/") != std::string::npos ||
      takeTextItem(codes) != codes) {
    return std::nullopt;
  }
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

LoadableName loadableName(std::string_view name) {
  const auto codes = pcCodesOf(name);
  const auto dosName = codes ? wholeDosName(*codes) : std::nullopt;
  if (!dosName) {
    return {std::nullopt,
            "not a DOS file name (up to 8 characters, a dot and up to 3, no blank first or "
            "last), so the program cannot load it; rename or copy it to such a name"};
  }
  if (namesDosDevice(*dosName))
    return {std::nullopt, "the name of a DOS device, so the program cannot load it"};
  return {dosName, {}};
}

}  // namespace keldrav
