// SPDX-License-Identifier: GPL-2.0-or-later
// Starting SDL's audio subsystem without the sound libraries' own chatter: with no sound card,
// the ALSA library writes several lines of its own on standard error before SDL gives up,
// where keldrav says in one line what happened.
#pragma once

namespace keldrav {

// SDL_InitSubSystem(SDL_INIT_AUDIO) with SDL's log and the ALSA library's error output silenced
// for the rest of the process; true when the subsystem started. Each successful start is ended
// by SDL_QuitSubSystem(SDL_INIT_AUDIO).
bool startSoundSystem();

}  // namespace keldrav
