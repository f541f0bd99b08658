// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop module (the window and the sound card), loaded at the first use: a run that uses
// neither (headless, without --audio) never loads SDL.
#pragma once

#include <memory>

#include "host/machine/port_sink.h"
#include "host/process/start_result.h"
#include "host/process/warnings.h"
#include "host/window/desktop_module.h"

namespace keldrav {

// The module, or why it does not load; loaded once for the process.
const StartResult<const DesktopModule*>& desktopModule();

// The module's sound card, or why the module does not load: the sound card of openPortOutput.
StartResult<std::unique_ptr<PortSink>> openDesktopSoundCard(unsigned rate, unsigned volume,
                                                            Warnings warnings);

}  // namespace keldrav
