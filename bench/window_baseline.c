/* SPDX-License-Identifier: GPL-2.0-or-later */
/* The smallest SDL window that shows a changed 640x400 picture at each key, the baseline of
   bench/measure_window.sh: a window of the size asked, a renderer with keldrav's flags (the
   display's accelerated one with vsync, else the software one), a streaming texture of the
   picture. Each key press changes one 8x16 character cell of the picture; the picture is
   uploaded and drawn at 4:3 inside the window with linear filtering, and presented. It waits
   for events in between. Usage: window_baseline WIDTH HEIGHT */
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 640, kHeight = 400 };

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return 1;
  SDL_Window* window = SDL_CreateWindow("window baseline", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window)
    return 1;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer)
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer)
    return 1;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture)
    return 1;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  static unsigned char picture[kWidth * kHeight * 3];
  int cell = 0;
  int changed = 1;
  for (;;) {
    if (changed) {
      SDL_UpdateTexture(texture, NULL, picture, kWidth * 3);
      int outWidth = 0, outHeight = 0;
      SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
      int shownWidth = outWidth, shownHeight = outWidth * 3 / 4;
      if (shownHeight > outHeight) {
        shownHeight = outHeight;
        shownWidth = outHeight * 4 / 3;
      }
      const SDL_Rect shown = {(outWidth - shownWidth) / 2, (outHeight - shownHeight) / 2,
                              shownWidth, shownHeight};
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, NULL, &shown);
      SDL_RenderPresent(renderer);
      changed = 0;
    }
    SDL_Event event;
    if (!SDL_WaitEvent(&event))
      return 1;
    if (event.type == SDL_QUIT)
      break;
    if (event.type == SDL_KEYDOWN) {
      /* The next character cell of the picture, 8 pixels wide and 16 high, in a new colour. */
      const int left = (cell % 80) * 8, top = (cell / 80 % 25) * 16;
      for (int y = top; y < top + 16; ++y)
        memset(picture + (y * kWidth + left) * 3, 0x55 * (1 + cell % 3), 8 * 3);
      ++cell;
      changed = 1;
    }
    if (event.type == SDL_WINDOWEVENT)
      changed = 1;
  }
  SDL_Quit();
  return 0;
}
