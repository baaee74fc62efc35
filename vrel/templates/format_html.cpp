// Lib members FormatHTML and formathtmltab: the HTML re-layout for reading.
//
// The work is plain text replacement on tag-name prefixes, compared exactly: "<p" also breaks before
// "<param" and "<pre", "<li" before "<link", and capitals are left alone. Multi-line scripts are
// shielded by placeholders while lines are broken and indented.
#include <vector>

#include "vrel/base/text.h"
#include "vrel/frame/lib.h"
#include "vrel/templates/template_patterns.h"
#include "vrel/text/lib_reg.h"

namespace vrel {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kBreakBefore[] = {"html", "head", "meta", "title", "link", "li", "p", "h1",
                                        "h2",   "h3",   "h4",   "h5",    "h6",   "td", "th"};
constexpr const char* kContainers[] = {"head", "body", "table", "tbody", "tr", "div", "ul", "hr"};

std::string Placeholder(int n) { return "<!--formathtml_script_" + std::to_string(n) + "-->"; }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Tabs(long n) { return n > 0 ? std::string(static_cast<size_t>(n), '\t') : std::string(); }

// Re-indents the lines by the depth of the containers they open and close.
std::string IndentByContainers(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  long depth = 0;
  for (std::string& line : Split(s, kCrLf)) {
    line = Trim(Replace(line, "\t", ""));
    if (line.empty()) continue;
    int change = 0;
    for (const char* t : kContainers) {
      if (StartsWith(line, std::string("<") + t)) {
        change = 1;
        break;
      }
      if (StartsWith(line, std::string("</") + t)) {
        change = -1;
        break;
      }
    }
    if (change < 0) --depth;
    out += Tabs(depth);
    out += line;
    out += kCrLf;
    if (change > 0) ++depth;
  }
  return out;
}

// The lines after an opening "<script " get as many tabs as there are characters before the tag.
std::string IndentScriptBodies(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  long extra = 0;
  for (const std::string& line : Split(s, kCrLf)) {
    std::int64_t open = InStr(line, "<script ");
    std::int64_t close = InStr(line, "</script>");
    out += Tabs(extra);
    out += line;
    out += kCrLf;
    if (open > 0 && close == 0) extra = static_cast<long>(open - 1);
    if (open == 0 && close > 0) extra = 0;
  }
  return out;
}

}  // namespace

Variant Lib::formathtmltab(const Variant& Num) {
  double count = Num.ToDouble();
  if (!(count >= 1)) return Variant();
  return Tabs(static_cast<long>(count));
}

Variant Lib::FormatHTML(const Variant& HTML) {
  std::string s = Replace(HTML.ToString(), "\t", "");

  std::vector<std::string> scripts;
  RegExp& reg = LibReg(*this);
  reg.Pattern(template_patterns::kScriptElement);
  for (const RegMatch& match : reg.Execute(s)) {
    if (match.Value.find(kCrLf) == std::string::npos && match.Value.find('\t') == std::string::npos) continue;
    scripts.push_back(match.Value);
    s = Replace(s, match.Value, Placeholder(static_cast<int>(scripts.size())));
  }

  for (const char* t : kBreakBefore) s = Replace(s, std::string("<") + t, std::string(kCrLf) + "<" + t);
  for (const char* t : kContainers) {
    s = Replace(s, std::string("<") + t, std::string(kCrLf) + "<" + t);
    std::string close = std::string("</") + t + ">";
    s = Replace(s, close, std::string(kCrLf) + close + std::string(kCrLf));
  }
  const std::string blank = std::string(kCrLf) + std::string(kCrLf);
  while (s.find(blank) != std::string::npos) s = Replace(s, blank, kCrLf);

  s = IndentByContainers(s);

  for (const char* t : kContainers) {
    std::string tag = t;
    s = Replacex(s, template_patterns::EmptyContainer(tag), "<" + tag + "$1></" + tag + ">").ToString();
  }
  for (size_t k = 1; k <= scripts.size(); ++k) s = Replace(s, Placeholder(static_cast<int>(k)), scripts[k - 1]);
  return IndentScriptBodies(s);
}

}  // namespace vrel
