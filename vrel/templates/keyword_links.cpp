// Lib member ParserKey: links the site's keywords in the text between the tags of an HTML fragment.
//
// The keyword rows (name, style, fontsize, url, replacenum, target) are read once per 9999 seconds
// into the application cache entry "parserkey". Each keyword's pattern takes the stretch from a ">"
// through tag-free text to the "<" after the keyword, unless that "<" begins "/a": attribute values
// and existing link texts stay as they are. The keyword goes into the pattern unescaped, as sites
// have always stored keywords in pattern form.
#include <set>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/lib.h"
#include "vrel/text/lib_reg.h"

namespace vrel {
namespace {

constexpr const char* kKeywordCache = "parserkey";
constexpr int16_t kKeywordLifetime = 9999;

// The style attribute text of a keyword's link ("" when the style renders no font tag).
std::string StyleAttribute(Lib& lib, const std::string& name, Variant style, const Variant& fontsize) {
  std::string styled = lib.getstyle(name, style, fontsize).Text();
  if (styled.find("</font>") == std::string::npos) return "";
  return Replace(Replace(Replace(styled, "<font", ""), "</font>", ""), ">" + name, "");
}

// Every occurrence of `find` (not empty) replaced, left to right without overlap. On the UTF-8 text
// a byte search finds exactly the character matches, and is much cheaper on long articles.
void ReplaceAll(std::string& text, const std::string& find, const std::string& with) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out += with;
    from = at + find.size();
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace

Variant Lib::ParserKey(const Variant& HTML, const Variant& sql) {
  if (!CacheExist(kKeywordCache, kKeywordLifetime)) {
    Variant result = Query(sql);
    auto rs = result.IsObject() ? std::dynamic_pointer_cast<Recordset>(result.ToObject()) : nullptr;
    // A failed query leaves no recordset (Errmsg says why); nothing is cached, so the next call
    // tries again.
    if (!rs) Raise(err::kObjectRequired);
    if (rs->Eof()) {
      Cache(kKeywordCache, "");
    } else {
      Cache(kKeywordCache, rs->GetRows());
    }
    rs->Close();
  }
  Variant rows = Cache(kKeywordCache);
  if (!rows.IsArray()) return HTML;

  const VariantArray& keywords = rows.Array();
  std::string html = HTML.ToString();
  RegExp& reg = LibReg(*this);
  for (int32_t i = keywords.LBound(2); i <= keywords.UBound(2); ++i) {
    const std::string name = keywords.At(0, i).Text();
    // An empty name would match every stretch of text and link nothing.
    if (name.empty() || html.find(name) == std::string::npos) continue;
    const Variant& replacenum = keywords.At(4, i);
    const bool limited = Compare(replacenum, 0).value_or(0) > 0;
    const bool new_window = Equals(keywords.At(5, i), 1);
    const std::string link = "<a href=\"" + keywords.At(3, i).Text() + "\"" +
                             (new_window ? " target=\"_blank\"" : "") +
                             StyleAttribute(*this, name, keywords.At(1, i), keywords.At(2, i)) + ">" + name +
                             "</a>";

    reg.Pattern("(>[^><]*)" + name + "([^><]*<)(?!/a)");
    std::set<std::string> replaced;
    int count = 0;
    for (const RegMatch& match : reg.Execute(html)) {
      // One replacement already linked every identical stretch; doing it again would put a link
      // inside each link just made. It still counts, as it always has.
      if (replaced.insert(match.Value).second) {
        ReplaceAll(html, match.Value,
                   match.SubMatches.at(0).value_or("") + link + match.SubMatches.at(1).value_or(""));
      }
      ++count;
      if (limited && Compare(count, replacenum).value_or(-1) >= 0) break;
    }
  }
  return html;
}

}  // namespace vrel
