// SPDX-License-Identifier: GPL-2.0-or-later
// The check every key script source shares, and the script held in memory.
#include "host/script/key_script_source.h"

#include "host/script/key_script_parser.h"

namespace keldrav {

std::optional<StartError> KeyScriptSource::check(std::string_view text) {
  KeyScriptParser parser(text, origin_);
  while (parser.next() != nullptr)
    passed(parser.offset());
  if (parser.problem())
    return parser.problem();
  text_ = text;
  return std::nullopt;
}

StartResult<std::unique_ptr<KeyScriptText>> KeyScriptText::check(std::string text) {
  std::unique_ptr<KeyScriptText> script(new KeyScriptText(std::move(text)));
  if (std::optional<StartError> problem = script->KeyScriptSource::check(script->text_))
    return *problem;
  return script;
}

}  // namespace keldrav
