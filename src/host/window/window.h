// The window backend: an SDL2 window showing the video memory, its keyboard, and the program
// running on a thread of its own while the window thread owns SDL.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/command_line/options.h"
#include "host/machine/key_source.h"

namespace keldrav {

// Opens the window, starts the devices and runs program(keyboard) on a program thread, showing
// the video memory once a frame until the program ends; gives the program's status. Closing
// the window makes every later key check find Shutdown. When no window can be opened (no
// display), nothing is started or run: the result is empty and startError holds the cause in
// one line. When startDevices fails (it has told why), the result is empty and startError too.
std::optional<int> runInWindow(const Options& options, const std::function<bool()>& startDevices,
                               const std::function<int(KeySource&)>& program,
                               std::string& startError);

}  // namespace keldrav
