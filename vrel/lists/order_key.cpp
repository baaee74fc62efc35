#include "vrel/lists/order_key.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "vrel/base/text.h"

namespace vrel {
namespace {

struct ColumnReference {
  std::vector<std::string> parts;  // unquoted, lower case: "a", "id"
  std::string_view text;           // the reference as written: "[a].[id]"
};

bool IsNameByte(unsigned char c) {
  // Letters, digits, "_", "$", the "{pre}" placeholder and any byte of a non-ASCII name.
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '$' || c == '{' || c == '}';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The column reference that `item` consists of, followed by nothing or by a blank and more words
// ("desc", "collate nocase"); none when the item is an expression ("id+0", "max(id)").
std::optional<ColumnReference> ReadReference(std::string_view item) {
  size_t start = 0;
  while (start < item.size() && IsBlank(item[start])) ++start;
  size_t at = start;
  ColumnReference ref;
  while (true) {
    if (at >= item.size()) return std::nullopt;
    const char open = item[at];
    std::string part;
    if (open == '[' || open == '`' || open == '"') {
      const char close = open == '[' ? ']' : open;
      size_t end = item.find(close, at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      part = item.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      size_t end = at;
      while (end < item.size() && IsNameByte(static_cast<unsigned char>(item[end]))) ++end;
      part = item.substr(at, end - at);
      at = end;
    }
    if (part.empty()) return std::nullopt;
    ref.parts.push_back(LCase(part));
    if (at < item.size() && item[at] == '.') {
      ++at;
      continue;
    }
    break;
  }
  if (at < item.size() && !IsBlank(item[at])) return std::nullopt;
  ref.text = item.substr(start, at - start);
  return ref;
}

// The references name the same column: equal in every part that both spell out, from the column
// name back ("id" matches "a.id"; "a.id" does not match "b.id").
bool SameColumn(const ColumnReference& a, const ColumnReference& b) {
  const size_t common = std::min(a.parts.size(), b.parts.size());
  return std::equal(a.parts.end() - static_cast<ptrdiff_t>(common), a.parts.end(),
                    b.parts.end() - static_cast<ptrdiff_t>(common));
}

}  // namespace

bool OrderItemNamesKey(std::string_view item, std::string_view key) {
  std::optional<ColumnReference> column = ReadReference(item), key_column = ReadReference(key);
  return column && key_column && SameColumn(*column, *key_column);
}

bool OrderNamesKey(std::string_view order, std::string_view key) {
  for (const std::string& item : Split(order, ",")) {
    if (OrderItemNamesKey(item, key)) return true;
  }
  return false;
}

std::string KeyAsFieldsNameIt(std::string_view fields, std::string_view key) {
  std::optional<ColumnReference> key_column = ReadReference(key);
  if (!key_column || key_column->parts.size() > 1) return std::string(key);
  for (const std::string& item : Split(fields, ",")) {
    std::optional<ColumnReference> field = ReadReference(item);
    if (field && field->parts.size() > 1 && SameColumn(*field, *key_column)) return std::string(field->text);
  }
  return std::string(key);
}

}  // namespace vrel
