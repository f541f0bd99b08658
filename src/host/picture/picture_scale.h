// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's sizes as a person sees it: the 640x400 picture shown at 4:3, in the window and
// on the page's canvas inside a thin border (the CGA's overscan, as a monitor shows it), the
// default window the largest whole multiple that fits the screen, and at any size a
// whole-number prescale before the final smoothing. The window, the page and the saved screen
// pictures follow the same rule.
#pragma once

#include <optional>

namespace keldrav {

struct PictureScale {
  // Where the 4:3 picture goes in the output, centred inside its border.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // The whole numbers the picture is first enlarged by, nearest pixels, across and down:
  // the largest that do not pass the final size, at least 1.
  int across = 1;
  int down = 1;
};

PictureScale scalePicture(int outputWidth, int outputHeight);

// The whole numbers across and down that the picture is enlarged by, nearest pixels, before
// it is smoothed to width x height: the largest that do not pass that size, at least 1.
struct Prescale {
  int across = 1;
  int down = 1;
};
Prescale prescaleFor(int width, int height);

// The 4:3 picture at prescale scale, without the border: 640 scale x 480 scale.
int shownWidth(int scale);
int shownHeight(int scale);

// The window at prescale scale: the picture 640 scale x 480 scale and its border.
int windowWidth(int scale);
int windowHeight(int scale);

// The largest prescale not above the asked one (by default the largest of all, 16) at which
// the window fits in the usable part of the screen; at least 1.
int fittingScale(std::optional<int> asked, int usableWidth, int usableHeight);

}  // namespace keldrav
