// SPDX-License-Identifier: GPL-2.0-or-later
// The audio subsystem, started quietly.
#include "host/sound_card/sound_system.h"

#include <SDL.h>
#include <dlfcn.h>

namespace keldrav {
namespace {

// The ALSA library's error handler: file, line, function, error number, then a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL loads the ALSA library at run time, by the same name; loading it first gives the one copy
// that SDL will use, so its handler can be set before SDL opens anything. The library stays
// loaded for the process, as it does once SDL has used it. Without the library there is
// nothing to silence.
void silenceAlsa() {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return;
  auto setHandler =
      reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (setHandler != nullptr)
    setHandler(ignoreAlsaError);
}

void ignoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

bool startSoundSystem() {
  // SDL's own log lines (a stand-in driver announcing itself) are chatter to a person too.
  SDL_LogSetOutputFunction(ignoreSdlLog, nullptr);
  silenceAlsa();
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace keldrav
