#include "vrel/automation/catch_guard.h"

#include "vrel/automation/jscript_tokens.h"

namespace vrel {

std::string GuardCatchClauses(std::string_view code, std::string_view hook) {
  std::vector<JscriptToken> tokens = TokenizeJscript(code);
  std::string out;
  out.reserve(code.size() + 64);
  // Where the hook goes: right after the brace of each "catch" "(" name ")" "{".
  size_t brace = tokens.size();
  std::string_view name;
  for (size_t i = 0; i < tokens.size(); ++i) {
    out.append(tokens[i].text);
    if (i == brace) {
      out.append(hook).append("(").append(name).append(");");
      brace = tokens.size();
    }
    if (!tokens[i].Is("catch") || tokens[i].kind != JscriptTokenKind::kWord) continue;
    size_t open = NextSignificant(tokens, i);
    size_t word = NextSignificant(tokens, open);
    size_t close = NextSignificant(tokens, word);
    size_t block = NextSignificant(tokens, close);
    if (block < tokens.size() && tokens[open].Is("(") && tokens[word].kind == JscriptTokenKind::kWord &&
        tokens[close].Is(")") && tokens[block].Is("{")) {
      brace = block;
      name = tokens[word].text;
    }
  }
  return out;
}

}  // namespace vrel
