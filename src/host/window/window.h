// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend: an SDL2 window showing the video memory, its keyboard, and the program
// running on a thread of its own while the window thread owns SDL.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/machine/bell.h"
#include "host/machine/key_source.h"
#include "host/machine/window_title.h"
#include "host/process/start_result.h"
#include "host/window/window_settings.h"

namespace keldrav {

// Opens the window, starts the devices and runs program(keyboard, bell) on a program thread,
// showing the video memory once a frame until the program ends; gives the program's status. Closing
// the window makes every later key check find Shutdown. When no window can be opened (no
// display) or the devices do not start, nothing is run and the result is why. The title
// shows the program's title and portStatus(), asked on the window thread once the devices
// have started, or a hint given to title (from either thread) for a few seconds.
StartResult<int> runInWindow(const WindowSettings& settings,
                             const std::function<std::optional<StartError>()>& startDevices,
                             const std::function<int(KeySource& keys, Bell& bell)>& program,
                             const std::function<std::string()>& portStatus, WindowTitle& title);

}  // namespace keldrav
