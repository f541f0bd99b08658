// SPDX-License-Identifier: GPL-2.0-or-later
// A key script in a file, a pipe or any other readable stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/process/start_result.h"
#include "host/script/key_script_source.h"

namespace keldrav {

// A regular file is read where it is, checked and then read again; the script that was
// checked is the one used, since a file changed in between fails its second reading. A stream
// that cannot be read twice is kept on the way in an unnamed temporary file.
class KeyScriptFile final : public KeyScriptSource {
 public:
  // The script checked whole, or why it cannot be used.
  static StartResult<std::unique_ptr<KeyScriptFile>> open(const std::string& path);
  ~KeyScriptFile() override;
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

 private:
  KeyScriptFile(std::string path, int fd)
      : KeyScriptSource(path), path_(std::move(path)), fd_(fd) {}
  ScriptPieces piecesFrom(std::uint64_t offset) const override;

  std::string path_;
  int fd_;
};

}  // namespace keldrav
