// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the load screen finds a file by its name: the one rule for a signal file named on
// the command line and for the page's uploads, drops, links and listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldrav {

struct LoadableName {
  // The DOS name the answer line gives for the name typed, in the PC's characters, upper case
  // as DOS makes it; nothing when the program can never load the file by its name.
  std::optional<std::string> dosName;
  // Why not, as the rest of a sentence that starts with the name: "not a DOS file name ...".
  std::string problem;
};

// A file's name (UTF-8) as the load screen takes it typed: each character in code page 437,
// what the answer line keeps (no blank or tab first, no blank last, no comma, no quote
// first), a name of up to 8 characters with an extension of up to 3 that DOS keeps whole, no
// folder, and no DOS device.
LoadableName loadableName(std::string_view name);

}  // namespace keldrav
