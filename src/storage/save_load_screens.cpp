// SPDX-License-Identifier: GPL-2.0-or-later
// The save and load screens.
#include "storage/save_load_screens.h"

#include "console/line_input.h"
#include "console/screen.h"
#include "storage/file_channel.h"
#include "storage/signal_file.h"

namespace keldrav {

namespace {
// Joins the line input, the file channel and the signal file format into a save and a load that
// run from the typed name to the closed file.
constexpr int kChannel = 1;
}

void saveSignal(SampleBuffer& buffer, std::string& fileName) {
  fileName = readLine("Escriba el nombre del archivo: ", Step::SaveName);
  const std::unique_ptr<FileChannel> file = openFile(fileName, FileMode::Writing, kChannel);
  writeSignalFile(*file, buffer);
  // Must come before file goes out of scope: the destructor of a writing channel that is still
  // open discards its bytes.
  closeAllFiles();
}

void loadSignal(SampleBuffer& buffer, std::string& fileName) {
  clearScreen();
  moveCursor(5, 1);
  printText("nombre del archivo         ", true);
  fileName = readLine("", Step::LoadName);
  const std::unique_ptr<FileChannel> file = openFile(fileName, FileMode::Reading, kChannel);
  readSignalFile(*file, buffer);
  printText("Leyendo: ", false);
  printText(fileName, true);
  closeAllFiles();
}

}  // namespace keldrav
