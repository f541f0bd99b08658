// SPDX-License-Identifier: GPL-2.0-or-later
// The keys that load a signal file named on the command line.
#include "host/run/file_loading.h"

#include <string>
#include <utility>

namespace keldrav {

// Turns an optional file into key presses: with a console they are put ahead of the keyboard in
// keys(), otherwise the constructor gives the host their character codes.
FileLoading::FileLoading(const std::optional<FileToOpen>& file, HostMachine& host,
                         bool stdinConsole, std::function<void()> loaded)
    : keys_(file ? keysToLoad(file->name) : std::vector<KeyPress>()),
      typedFirst_(file.has_value() && stdinConsole),
      loaded_(std::move(loaded)) {
  if (file && !stdinConsole) {
    std::string codes;
    for (const KeyPress& key : keys_)
      codes.push_back(static_cast<char>(key.character));
    host.typeBeforeStdin(codes, loaded_);
  }
}

KeySource& FileLoading::keys(KeySource& keyboard) {
  if (!typedFirst_)
    return keyboard;
  // The returned source lives in typed_, so it ends with this object or at the next call.
  typed_.emplace(keys_, keyboard, loaded_);
  return *typed_;
}

}  // namespace keldrav
