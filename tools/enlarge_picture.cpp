// SPDX-License-Identifier: GPL-2.0-or-later
// Enlarges a 640x400 screen picture (a snapshot's PNG) to 4:3 as the window shows it and PrtSc
// saves it: enlarge_picture IN.png OUT.png.
#include <cstdio>

#include "host/picture/enlarged_picture.h"
#include "host/picture/picture_scale.h"
#include "host/picture_files/png_file.h"

int main(int argc, char** argv) {
  using namespace keldrav;
  if (argc != 3) {
    std::fprintf(stderr, "usage: enlarge_picture IN.png OUT.png\n");
    return 2;
  }
  const auto read = readPng(argv[1]);
  if (!read || read->width != ScreenImage::kWidth || read->height != ScreenImage::kHeight) {
    std::fprintf(stderr, "enlarge_picture: %s is no 640x400 PNG picture\n", argv[1]);
    return 1;
  }
  ScreenImage picture;
  picture.rgb = read->rgb;
  const RgbPicture enlarged =
      enlargePicture(picture, shownWidth(kSavedScreenScale), shownHeight(kSavedScreenScale));
  std::FILE* out = std::fopen(argv[2], "wb");
  const bool written =
      out != nullptr && writeRgbPng(enlarged.width, enlarged.height, enlarged.rgb, out);
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "enlarge_picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
