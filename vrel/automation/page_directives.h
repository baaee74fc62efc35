// The attributes of a page's "<%@ ... %>" directives: Language="JScript" CodePage=936 ...
//
// The classic host knows five attributes (Language, CodePage, LCID, EnableSessionState,
// Transaction); a page that names another one was written for some other host, or mistyped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct DirectiveAttribute {
  std::string name;   // as written
  std::string value;  // without its quotes
  int line = 0;       // lines from the start of the directive's text, from 0
};

// `text` is what lies between "<%@" and "%>". Nullopt when it is not a list of name=value pairs.
std::optional<std::vector<DirectiveAttribute>> ParseDirective(std::string_view text);

bool IsKnownDirectiveAttribute(std::string_view name);

// The character set of a CodePage value ("936" -> "gbk", "65001" -> "utf-8"), "" when unknown.
std::string CharsetOfCodePage(std::string_view value);

// The character set the CodePage of a page's first directive declares, read from the page's bytes
// (a directive is ASCII in every code page a page may be in); "" when it declares none it knows.
std::string DeclaredCharset(std::string_view page_bytes);

}  // namespace vrel
