/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The smallest honest program that plays a signal's passes on the sound card: SDL's audio
   callback pulls the pass bytes as 8-bit unsigned mono samples, at the rate and device buffer
   keldrav asks for, while the main thread sleeps. Usage: sound_card_baseline SECONDS [RATE]
   Built and run by bench/measure_sound.sh beside keldrav. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

enum { kPassLength = 299 };

static Uint8 pass[kPassLength];
static int at;

static void pull(void *unused, Uint8 *stream, int length) {
  (void)unused;
  for (int i = 0; i < length; ++i) {
    stream[i] = pass[at];
    at = (at + 1) % kPassLength;
  }
}

/* A power of two near 10 ms of samples, as keldrav's sink asks. */
static Uint16 device_samples(int rate) {
  int samples = 64;
  while (samples < 4096 && samples * 2 <= rate / 100) samples *= 2;
  return (Uint16)samples;
}

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const int seconds = atoi(argv[1]);
  const int rate = argc > 2 ? atoi(argv[2]) : 44100;
  for (int i = 0; i < kPassLength; ++i) pass[i] = (Uint8)(20 + i * 160 / kPassLength);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "sound_card_baseline: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec wanted = {0};
  wanted.freq = rate;
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  wanted.samples = device_samples(rate);
  wanted.callback = pull;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &wanted, NULL, 0);
  if (device == 0) {
    fprintf(stderr, "sound_card_baseline: %s\n", SDL_GetError());
    return 1;
  }
  SDL_PauseAudioDevice(device, 0);
  SDL_Delay((Uint32)seconds * 1000);
  SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}
