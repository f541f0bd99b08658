// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop module: the window and the sound card, the host's parts that use SDL, built as a
// module of their own that the entry loads only when a run uses one of them, so that a
// headless run never loads SDL and the libraries below it.
#pragma once

#include "host/sound_card/sound_card_sink.h"
#include "host/window/problem_box.h"
#include "host/window/window.h"

namespace keldrav {

struct DesktopModule {
  decltype(&keldrav::runInWindow) window;
  decltype(&keldrav::openSoundCard) soundCard;
  decltype(&keldrav::showProblemBox) problemBox;
};

// The module's one exported entry, looked up by this name.
inline constexpr const char* kDesktopModuleEntry = "keldravDesktopModule";
using DesktopModuleEntry = const DesktopModule* (*)();

}  // namespace keldrav

extern "C" const keldrav::DesktopModule* keldravDesktopModule();
