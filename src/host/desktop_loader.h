// The window and the sound card of the desktop module, loaded at the first call: a run that uses
// neither (headless, without --audio) never loads SDL.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "host/command_line/options.h"
#include "host/machine/bell.h"
#include "host/machine/key_source.h"
#include "host/machine/port_sink.h"
#include "host/process/start_result.h"

namespace keldrav {

// runInWindow of the module, or why the module does not load.
StartResult<int> runInDesktopWindow(const Options& options,
                                    const std::function<std::optional<StartError>()>& startDevices,
                                    const std::function<int(KeySource& keys, Bell& bell)>& program);

// openSoundCard of the module, or why the module does not load.
StartResult<std::unique_ptr<PortSink>> openDesktopSoundCard(unsigned rate, unsigned volume,
                                                            std::ostream& warnings);

}  // namespace keldrav
