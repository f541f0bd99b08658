// SPDX-License-Identifier: GPL-2.0-or-later
// Where a key script comes from: a file, a pipe, or text held in memory (the page's). A source
// exists only once its whole script has been checked, so that a problem anywhere is found
// before anything starts; it is then read once more as its keys are used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/process/start_result.h"
#include "host/script/key_script_parser.h"

namespace keldrav {

class KeyScriptSource {
 public:
  virtual ~KeyScriptSource() = default;

  // The script's file name, or nothing.
  const std::string& origin() const { return origin_; }
  // What the check found.
  const CheckedScript& checked() const { return checked_; }

  // A reading of the script from a place an earlier reading passed, or from its start. From
  // the start it must find the bytes the check found, or it fails as a script that changed
  // since it was checked.
  std::unique_ptr<KeyScriptParser> reading(const ScriptPlace& from = {}) const;

 protected:
  // origin begins each problem line: the script's file name, or nothing.
  explicit KeyScriptSource(std::string origin) : origin_(std::move(origin)) {}

  // The first check: a reading of every byte; its first problem, if any.
  std::optional<StartError> checkWhole(ScriptPieces pieces);

  // The script's bytes from an offset on.
  virtual ScriptPieces piecesFrom(std::uint64_t offset) const = 0;

 private:
  std::string origin_;
  CheckedScript checked_;
};

// A script held in memory.
class KeyScriptText final : public KeyScriptSource {
 public:
  // The script checked whole, or its first problem.
  static StartResult<std::unique_ptr<KeyScriptText>> check(std::string text);

 private:
  explicit KeyScriptText(std::string text) : KeyScriptSource({}), text_(std::move(text)) {}
  ScriptPieces piecesFrom(std::uint64_t offset) const override;

  std::string text_;
};

}  // namespace keldrav
