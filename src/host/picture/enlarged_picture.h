// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's picture enlarged to 4:3 as the window shows it, for the pictures a person
// saves: whole-number enlargement with every pixel copied, then linear smoothing to the size.
#pragma once

#include "host/picture/screen_image.h"

namespace keldrav {

// The size PrtSc saves at: the 4:3 picture at twice the base picture's width, 1280x960.
constexpr int kSavedScreenScale = 2;

// The 640x400 picture at width x height, as the window draws it at that size.
RgbPicture enlargePicture(const ScreenImage& picture, int width, int height);

}  // namespace keldrav
