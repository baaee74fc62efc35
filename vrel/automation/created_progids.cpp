#include "vrel/automation/created_progids.h"

#include <algorithm>
#include <optional>

#include "vrel/automation/jscript_tokens.h"
#include "vrel/base/text.h"

namespace vrel {
namespace {

// The ProgID when the call whose "(" is tokens[open] has a string literal standing alone as its
// argument; an escape would need the engine to read it, so such a name is not a plain literal.
std::optional<std::string_view> LiteralArgument(const std::vector<JscriptToken>& tokens, size_t open) {
  if (open >= tokens.size() || !tokens[open].Is("(")) return std::nullopt;
  size_t literal = NextSignificant(tokens, open);
  size_t close = NextSignificant(tokens, literal);
  if (close >= tokens.size() || tokens[literal].kind != JscriptTokenKind::kString || !tokens[close].Is(")")) {
    return std::nullopt;
  }
  std::string_view text = tokens[literal].text;
  if (text.size() < 2 || text.back() != text.front()) return std::nullopt;  // not closed on its line
  std::string_view progid = text.substr(1, text.size() - 2);
  if (progid.find('\\') != std::string_view::npos) return std::nullopt;
  return progid;
}

}  // namespace

std::vector<CreatedProgId> CreatedProgIds(std::string_view code) {
  std::vector<JscriptToken> tokens = TokenizeJscript(code);
  std::vector<CreatedProgId> found;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const JscriptToken& t = tokens[i];
    if (t.kind != JscriptTokenKind::kWord) continue;
    size_t open = tokens.size();
    // Server's members are found in any letter case, as every host object's are.
    if (t.text == "Server") {
      size_t dot = NextSignificant(tokens, i);
      size_t member = NextSignificant(tokens, dot);
      if (member < tokens.size() && tokens[dot].Is(".") && tokens[member].kind == JscriptTokenKind::kWord &&
          LCase(tokens[member].text) == "createobject") {
        open = NextSignificant(tokens, member);
      }
    } else if (t.text == "ActiveXObject") {
      open = NextSignificant(tokens, i);
    }
    if (std::optional<std::string_view> progid = LiteralArgument(tokens, open)) {
      const auto at = static_cast<std::string_view::difference_type>(progid->data() - code.data());
      found.push_back({std::string(*progid), static_cast<int>(std::count(code.begin(), code.begin() + at, '\n'))});
    }
  }
  return found;
}

}  // namespace vrel
