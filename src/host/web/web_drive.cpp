// SPDX-License-Identifier: GPL-2.0-or-later
// The page's drive C:.
#include "host/web/web_drive.h"

#include <emscripten.h>

#include "host/drive/safe_save.h"
#include "host/web/web_page.h"

namespace keldrav {

OpenedFile WebDrive::openForWriting(std::string_view path) {
  const OpenedFile opened = drive_.openForWriting(path);
  if (opened.error == ErrorNumber::None)
    writing_.insert(static_cast<std::uint32_t>(opened.handle));
  return opened;
}

ErrorNumber WebDrive::close(FileHandle handle) {
  const bool wasWriting = writing_.erase(static_cast<std::uint32_t>(handle)) > 0;
  const ErrorNumber error = drive_.close(handle);
  if (wasWriting && error == ErrorNumber::None && persists_)
    page::persistDrive();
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
