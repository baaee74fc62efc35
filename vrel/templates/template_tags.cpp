// Lib's template-tag finders: block tags (Parser), attributes (GetAttr) and conditional blocks
// (ParserIF). They only find regions and hand back their parts; the page scripts give them meaning.
// Every pattern runs on the shared Reg (Global and IgnoreCase on) and is left there.
#include <string>
#include <vector>

#include "vrel/base/regex.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/frame/lib.h"
#include "vrel/templates/template_patterns.h"

namespace vrel {

namespace {

std::string Group(const RegMatch& m, size_t i) {
  return i < m.SubMatches.size() ? m.SubMatches[i].value_or("") : "";
}

Variant Tuple(std::vector<Variant> items) { return Variant(VariantArray(std::move(items))); }

// The array of the collected items, or Null when there are none.
Variant ArrayOrNull(std::vector<Variant> items) {
  if (items.empty()) return Variant::Null();
  return Variant(VariantArray(std::move(items)));
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

Variant Lib::Parser(const Variant& vCode, bool vDuble) {
  std::string code = vCode.ToString();
  std::vector<Variant> found;
  if (!vDuble) {
    Reg->Pattern(template_patterns::kBlockTag);
    for (const RegMatch& m : Reg->Execute(code)) found.push_back(Tuple({m.Value, Group(m, 0), Group(m, 1)}));
    return ArrayOrNull(std::move(found));
  }
  std::string lower = LCase(code);
  if (!Contains(lower, "[sub.") && !Contains(lower, "[sub:")) return Variant();
  Reg->Pattern(template_patterns::kNestedBlockTag);
  for (const RegMatch& m : Reg->Execute(code)) {
    std::string before = Group(m, 1);
    std::string after = Group(m, 4);
    // A candidate that spans a sibling block is dropped whole; its text is not searched again.
    if (Contains(LCase(before), "</vrelpad>") || Contains(LCase(after), "<vrelpad")) continue;
    std::string body = before + "<vrelpad" + Group(m, 2) + " name=\"sub\">" + Group(m, 3) + "</vrelpad>" + after;
    found.push_back(Tuple({m.Value, Group(m, 0), std::move(body)}));
  }
  return ArrayOrNull(std::move(found));
}

Variant Lib::GetAttr(const Variant& vCode, const Variant& vAttr) {
  std::string code = vCode.Text();
  if (Len(code) < 3) return Variant();
  std::string t = " " + code + " ";
  std::string name = LCase(vAttr.Text());
  if (name.empty()) {
    Reg->Pattern(template_patterns::kAttributeList);
    std::vector<Variant> pairs;
    for (const RegMatch& m : Reg->Execute(t)) pairs.push_back(Tuple({Group(m, 0), Group(m, 2)}));
    return ArrayOrNull(std::move(pairs));
  }
  std::string lower = LCase(t);
  if (!Contains(lower, " " + name + "=\"") && !Contains(lower, " " + name + "='")) return Variant();
  Reg->Pattern(template_patterns::AttributeLookup(name));
  std::vector<RegMatch> matches = Reg->Execute(t);
  if (matches.empty()) return Variant();
  std::string value = Group(matches.front(), 1);
  std::string value_lower = LCase(value);
  if (value_lower == "true") return Variant(int32_t{-1});
  if (value_lower == "false") return Variant(int32_t{0});
  Variant v(value);
  if (!value.empty() && !Contains(value, ",") && v.IsNumeric()) return Variant(v.ToLong());
  return v;
}

Variant Lib::ParserIF(const Variant& vCode) {
  std::string code = vCode.ToString();
  Reg->Pattern(template_patterns::kConditionalBlock);
  std::vector<Variant> found;
  for (const RegMatch& m : Reg->Execute(code)) {
    std::string body = Replace(Group(m, 3), "<else>", "<else>", 1, -1, true) + "<else>";
    std::vector<std::string> branches = Split(body, "<else>");
    std::string then_text = branches.empty() ? "" : branches[0];
    std::string else_text = branches.size() > 1 ? branches[1] : "";
    found.push_back(Tuple({m.Value, Group(m, 1), then_text, else_text}));
  }
  return ArrayOrNull(std::move(found));
}

}  // namespace vrel
