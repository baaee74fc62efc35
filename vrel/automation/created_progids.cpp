#include "vrel/automation/created_progids.h"

#include <algorithm>

#include "vrel/base/text.h"

namespace vrel {

std::optional<ProgIdCreation> ProgIdCreationAt(const std::vector<JscriptToken>& significant, size_t k) {
  auto is = [&](size_t i, std::string_view text) { return i < significant.size() && significant[i].text == text; };
  size_t open = 0;
  if (is(k, "Server") && is(k + 1, ".") && k + 2 < significant.size() &&
      significant[k + 2].kind == JscriptTokenKind::kWord && LCase(significant[k + 2].text) == "createobject") {
    open = k + 3;
  } else if (is(k, "ActiveXObject") || (is(k, "new") && is(k + 1, "ActiveXObject"))) {
    open = is(k, "new") ? k + 2 : k + 1;
  } else {
    return std::nullopt;
  }
  if (!is(open, "(") || open + 1 >= significant.size() || !is(open + 2, ")")) return std::nullopt;
  const JscriptToken& literal = significant[open + 1];
  if (literal.kind != JscriptTokenKind::kString) return std::nullopt;
  std::string_view text = literal.text;
  if (text.size() < 2 || text.back() != text.front()) return std::nullopt;  // not closed on its line
  std::string_view progid = text.substr(1, text.size() - 2);
  // An escape would need the engine to read it; such a name is not a plain literal.
  if (progid.find('\\') != std::string_view::npos) return std::nullopt;
  return ProgIdCreation{progid, open + 3};
}

std::vector<CreatedProgId> CreatedProgIds(std::string_view code) {
  std::vector<JscriptToken> significant = SignificantJscriptTokens(code);
  std::vector<CreatedProgId> found;
  for (size_t k = 0; k < significant.size(); ++k) {
    // "new ActiveXObject" is found at its ActiveXObject.
    if (significant[k].text == "new") continue;
    if (std::optional<ProgIdCreation> created = ProgIdCreationAt(significant, k)) {
      const auto at = static_cast<std::string_view::difference_type>(created->progid.data() - code.data());
      found.push_back({std::string(created->progid), static_cast<int>(std::count(code.begin(), code.begin() + at, '\n'))});
    }
  }
  return found;
}

}  // namespace vrel
