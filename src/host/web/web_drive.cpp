// SPDX-License-Identifier: GPL-2.0-or-later
// The page's drive C:.
#include "host/web/web_drive.h"

#include <emscripten.h>

#include <string>

#include "host/drive/dos_drive.h"
#include "host/drive/safe_save.h"
#include "host/web/web_page.h"

namespace keldrav {
namespace {

// The host path a resolved DOS path ("C:\DIR\NAME") reaches on the drive's directory.
std::string hostPathOf(const std::string& directory, std::string_view path) {
  std::string host = directory;
  std::size_t start = path.find('\\');
  while (start != std::string_view::npos) {
    const std::size_t end = path.find('\\', start + 1);
    host += "/" + hostEntryFor(host, path.substr(start + 1, end == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : end - start - 1));
    start = end;
  }
  return host;
}

}  // namespace

void WebDrive::waitUntilFilled() {
  if (filled_)
    return;
  page::waitForDrive();
  filled_ = true;
}

OpenedFile WebDrive::openForReading(std::string_view path) {
  waitUntilFilled();
  return drive_.openForReading(path);
}

OpenedFile WebDrive::openForWriting(std::string_view path) {
  waitUntilFilled();
  const OpenedFile opened = drive_.openForWriting(path);
  if (opened.error == ErrorNumber::None && !drive_.isDevice(opened.handle))
    writing_[static_cast<std::uint32_t>(opened.handle)] = hostPathOf(directory_, path);
  return opened;
}

ErrorNumber WebDrive::close(FileHandle handle) {
  const auto saved = writing_.extract(static_cast<std::uint32_t>(handle));
  const ErrorNumber error = drive_.close(handle);
  if (saved && error == ErrorNumber::None)
    page::fileSaved(saved.mapped(), persists_);
  return error;
}

void WebDrive::discard(FileHandle handle) {
  writing_.erase(static_cast<std::uint32_t>(handle));
  drive_.discard(handle);
}

}  // namespace keldrav

extern "C" {

// The mark of a save's file on its way, which the page's listing of drive C: leaves out.
EMSCRIPTEN_KEEPALIVE const char* keldrav_on_its_way_mark() {
  return keldrav::kOnItsWayMark.data();
}

}  // extern "C"
