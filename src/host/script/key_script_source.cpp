// SPDX-License-Identifier: GPL-2.0-or-later
// The checks and readings every key script source shares, and the script held in memory.
#include "host/script/key_script_source.h"

#include <utility>

namespace keldrav {

std::unique_ptr<KeyScriptParser> KeyScriptSource::reading(const ScriptPlace& from) const {
  auto parser = std::make_unique<KeyScriptParser>(piecesFrom(from.offset), origin_, from);
  if (from.offset == 0)
    parser->expect(checked_.fingerprint);
  return parser;
}

std::optional<StartError> KeyScriptSource::checkWhole(ScriptPieces pieces) {
  KeyScriptParser parser(std::move(pieces), origin_);
  StartResult<CheckedScript> checked = checkKeyScript(parser);
  if (!checked)
    return checked.error();
  checked_ = *checked;
  return std::nullopt;
}

StartResult<std::unique_ptr<KeyScriptText>> KeyScriptText::check(std::string text) {
  std::unique_ptr<KeyScriptText> script(new KeyScriptText(std::move(text)));
  if (std::optional<StartError> problem = script->checkWhole(script->piecesFrom(0)))
    return *problem;
  return script;
}

ScriptPieces KeyScriptText::piecesFrom(std::uint64_t offset) const {
  return textPieces(text_, offset);
}

}  // namespace keldrav
