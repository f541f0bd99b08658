// SPDX-License-Identifier: GPL-2.0-or-later
// Writes keldrav's icon as the PNG files of the icon theme: make_icon DIR SIZE... gives
// DIR/SIZExSIZE/apps/keldrav.png for each size.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/picture/icon_image.h"
#include "host/picture_files/png_file.h"

// Handles the sizes in the order given, drawing each icon afresh, and stops at the first that
// cannot be written, so files of earlier sizes stay on disk.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon DIR SIZE...\n");
    return 2;
  }
  for (int index = 2; index < argc; ++index) {
    const int size = std::stoi(argv[index]);
    // The folder name comes from the parsed number, not the argument's text: 048 gives 48x48.
    const std::string side = std::to_string(size);
    const std::filesystem::path folder =
        std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
    std::filesystem::create_directories(folder);
    const keldrav::IconImage icon = keldrav::drawIcon(size);
    std::FILE* file = std::fopen((folder / "keldrav.png").c_str(), "wb");
    const bool written = file != nullptr && icon.size == size && keldrav::writeIconPng(icon, file);
    // The order matters: a null file must not reach fclose, and an open one is closed even after a
    // failed write. fclose flushes buffered bytes, so a full disk may show only here.
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "make_icon: cannot write the %dx%d icon in %s\n", size, size,
                   folder.c_str());
      return 1;
    }
  }
  return 0;
}
