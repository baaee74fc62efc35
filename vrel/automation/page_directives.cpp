#include "vrel/automation/page_directives.h"

#include <algorithm>
#include <array>

#include "vrel/base/text.h"

namespace vrel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::optional<std::vector<DirectiveAttribute>> ParseDirective(std::string_view text) {
  std::vector<DirectiveAttribute> attributes;
  size_t pos = 0;
  auto skip_spaces = [&] {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
  };
  auto line_at = [&](size_t at) { return static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')); };
  for (skip_spaces(); pos < text.size(); skip_spaces()) {
    size_t start = pos;
    while (pos < text.size() && IsNameChar(text[pos])) ++pos;
    if (pos == start) return std::nullopt;
    DirectiveAttribute attribute{std::string(text.substr(start, pos - start)), "", line_at(start)};
    skip_spaces();
    if (pos >= text.size() || text[pos] != '=') return std::nullopt;
    ++pos;
    skip_spaces();
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      size_t close = text.find(text[pos], pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      attribute.value = std::string(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else {
      size_t value = pos;
      while (pos < text.size() && !IsSpace(text[pos])) ++pos;
      if (pos == value) return std::nullopt;
      attribute.value = std::string(text.substr(value, pos - value));
    }
    attributes.push_back(std::move(attribute));
  }
  return attributes;
}

bool IsKnownDirectiveAttribute(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kKnown = {"language", "codepage", "lcid", "enablesessionstate",
                                                             "transaction"};
  std::string lower = LCase(name);
  return std::find(kKnown.begin(), kKnown.end(), lower) != kKnown.end();
}

std::string DeclaredCharset(std::string_view page_bytes) {
  size_t open = page_bytes.find("<%");
  if (open == std::string_view::npos || open + 2 >= page_bytes.size() || page_bytes[open + 2] != '@') return "";
  size_t close = page_bytes.find("%>", open + 3);
  if (close == std::string_view::npos) return "";
  std::optional<std::vector<DirectiveAttribute>> attributes = ParseDirective(page_bytes.substr(open + 3, close - open - 3));
  if (!attributes) return "";
  for (const DirectiveAttribute& a : *attributes) {
    if (LCase(a.name) == "codepage") return CharsetOfCodePage(a.value);
  }
  return "";
}

std::string CharsetOfCodePage(std::string_view value) {
  // The Windows code pages Chinese sites and their neighbours declare; the names are the
  // library's (vrel/base/charset.h).
  static constexpr std::pair<std::string_view, std::string_view> kCodePages[] = {
      {"65001", "utf-8"}, {"936", "gbk"}, {"54936", "gb18030"}, {"950", "big5"}, {"932", "shift_jis"},
      {"949", "euc-kr"}};
  std::string trimmed = Trim(value);
  for (auto [number, charset] : kCodePages) {
    if (trimmed == number) return std::string(charset);
  }
  return "";
}

}  // namespace vrel
