/* SPDX-License-Identifier: GPL-2.0-or-later */
/* Watches a window: at each key press it receives, the time until the window's picture first
   differs from what it was before the key, in microseconds, one line a key. Prints "ready"
   once it listens. Usage: watch_keys WINDOW KEYS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

static XImage* grab(Display* display, Window window, int width, int height) {
  return XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
}

static int same(XImage* a, XImage* b) {
  return memcmp(a->data, b->data, (size_t)a->bytes_per_line * a->height) == 0;
}

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display)
    return 1;
  const Window window = strtoul(argv[1], NULL, 0);
  const int keys = atoi(argv[2]);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  XSelectInput(display, window, KeyPressMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (int key = 0; key < keys; ++key) {
    XImage* before = grab(display, window, attributes.width, attributes.height);
    XEvent event;
    do
      XNextEvent(display, &event);
    while (event.type != KeyPress);
    const long long pressed = microseconds();
    for (;;) {
      XImage* now = grab(display, window, attributes.width, attributes.height);
      const int changed = !same(before, now);
      XDestroyImage(now);
      if (changed)
        break;
      if (microseconds() - pressed > 2000000)
        break; /* no change within 2 s */
    }
    printf("%lld\n", microseconds() - pressed);
    fflush(stdout);
    XDestroyImage(before);
  }
  XCloseDisplay(display);
  return 0;
}
