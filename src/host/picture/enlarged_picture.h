// The screen's picture enlarged to 4:3 as the window shows it, for the pictures a person
// saves: whole-number enlargement with every pixel copied, then linear smoothing to the size.
#pragma once

#include <string>

#include "host/picture/png_file.h"
#include "host/picture/screen_image.h"

namespace keldrav {

// The size PrtSc saves at: the 4:3 picture at twice the base picture's width, 1280x960.
constexpr int kSavedScreenScale = 2;

// The 640x400 picture at width x height, as the window draws it at that size.
RgbPicture enlargePicture(const ScreenImage& picture, int width, int height);

// The screen as PrtSc saves it (blinking characters shown): a PNG file of the picture at
// 4:3 and the saved screen's size; false when it cannot be written.
bool writeScreenPicture(const VideoState& state, const std::string& path);

}  // namespace keldrav
