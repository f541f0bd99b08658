// SPDX-License-Identifier: GPL-2.0-or-later
// A signal file named on the command line is loaded as a person would load it: the keys from
// the title to the load screen's answer are typed before the keyboard's own, or before the
// bytes of a redirected standard input. loaded is called once they are all taken: the port
// hears nothing until then, so that it gets the file's passes alone and not the pass of the
// empty drawing on the way to the menu.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/drive/file_to_open.h"
#include "host/machine/host_machine.h"
#include "host/machine/key_source.h"
#include "host/run/typed_keys.h"
#include "pc/machine.h"

namespace keldrav {

class FileLoading {
 public:
  FileLoading(const std::optional<FileToOpen>& file, HostMachine& host, bool stdinConsole,
              std::function<void()> loaded);

  // The keys the program reads: the loading's first, then the keyboard's.
  KeySource& keys(KeySource& keyboard);

 private:
  std::vector<KeyPress> keys_;
  bool typedFirst_;
  std::function<void()> loaded_;
  std::optional<TypedKeys> typed_;
};

}  // namespace keldrav
