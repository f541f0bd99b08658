// SPDX-License-Identifier: GPL-2.0-or-later
// Where a key script comes from: a file or a stream, or text held in memory (the page's). A
// source exists only once its whole script has been checked, so that a problem anywhere is
// found before anything starts; its keys are then read from the very bytes checked.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/process/start_result.h"

namespace keldrav {

class KeyScriptSource {
 public:
  virtual ~KeyScriptSource() = default;

  // The script's bytes, as they were checked.
  std::string_view text() const { return text_; }
  // The readings have gone past the bytes before offset: a source may give back the memory
  // they take. The bytes stay readable.
  virtual void passed(std::size_t /*offset*/) const {}

 protected:
  // Checks the whole script, whose bytes live as long as the source: its first problem, if any,
  // on a line that begins with origin (the script's file name) when it is not empty.
  std::optional<StartError> check(std::string_view text, std::string_view origin = {});

 private:
  std::string_view text_;
};

// A script held in memory.
class KeyScriptText final : public KeyScriptSource {
 public:
  // The script checked whole, or its first problem.
  static StartResult<std::unique_ptr<KeyScriptText>> check(std::string text);

 private:
  explicit KeyScriptText(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

// A script in a file or a stream, read once into an unnamed file that nothing else writes (so
// the script played is the one checked) and mapped; the pages the readings have gone past are
// let go, so that a long script takes little memory.
class KeyScriptFile final : public KeyScriptSource {
 public:
  // The script checked whole, or why it cannot be used.
  static StartResult<std::unique_ptr<KeyScriptFile>> open(const std::string& path);
  ~KeyScriptFile() override;
  KeyScriptFile(const KeyScriptFile&) = delete;
  KeyScriptFile& operator=(const KeyScriptFile&) = delete;

  void passed(std::size_t offset) const override;

 private:
  KeyScriptFile(char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  char* bytes_;
  std::size_t size_;
  mutable std::size_t givenBack_ = 0;  // the bytes whose pages were let go
};

}  // namespace keldrav
