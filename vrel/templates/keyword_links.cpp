// Lib member ParserKey: links the site's keywords in the text between the tags of an HTML fragment.
//
// The keyword rows (name, style, fontsize, url, replacenum, target) are read once per 9999 seconds
// into the application cache entry "parserkey". The linking rules are those of keyword_linker.h:
// all keywords are found in one pass, with the outcome of linking them one by one in row order.
// Names are matched as the text they are: punctuation in a name ("C++", "ASP.NET", "(株)") is part of
// the keyword, never pattern syntax, since the link always shows the name as stored.
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/lib.h"
#include "vrel/templates/keyword_linker.h"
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

// How many matches a row links: the first count that reaches replacenum; 0 for all.
int64_t LinkLimit(const Variant& replacenum) {
  if (Compare(replacenum, 0).value_or(0) <= 0) return 0;
  const double limit = std::ceil(replacenum.ToDouble());
  if (limit >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return limit < 1 ? 1 : static_cast<int64_t>(limit);
}

// The name as a literal of the pattern dialect: a backslash before punctuation stands for it.
std::string PatternLiteral(const std::string& name) {
  std::string out;
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && !std::isalnum(byte)) out += '\\';
    out += c;
  }
  return out;
}

// The keyword search is built once per thread for the cached keyword list, not once per call.
const KeywordLinker& LinkerFor(std::vector<std::string> names) {
  thread_local std::unique_ptr<KeywordLinker> linker;
  if (!linker || linker->names() != names) linker = std::make_unique<KeywordLinker>(std::move(names));
  return *linker;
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
  const std::string html = HTML.ToString();
  RegExp& reg = LibReg(*this);
  const int32_t first_row = keywords.LBound(2);
  std::vector<std::string> names;
  for (int32_t i = first_row; i <= keywords.UBound(2); ++i) names.push_back(keywords.At(0, i).Text());
  const KeywordLinker& linker = LinkerFor(std::move(names));

  std::optional<std::size_t> last_looked_at;
  std::string linked = linker.Link(html, [&](std::size_t k) {
    last_looked_at = k;
    const int32_t i = first_row + static_cast<int32_t>(k);
    const std::string& name = linker.names()[k];
    const bool new_window = Equals(keywords.At(5, i), 1);
    KeywordLinkTarget target;
    target.limit = LinkLimit(keywords.At(4, i));
    target.link = "<a href=\"" + keywords.At(3, i).Text() + "\"" + (new_window ? " target=\"_blank\"" : "") +
                  StyleAttribute(*this, name, keywords.At(1, i), keywords.At(2, i)) + ">" + name + "</a>";
    return target;
  });
  // The last keyword looked at leaves its pattern in Reg, as other members leave theirs.
  if (last_looked_at)
    reg.Pattern("(>[^><]*)" + PatternLiteral(linker.names()[*last_looked_at]) + "([^><]*<)(?!/a)");
  return linked;
}

}  // namespace vrel
