/*
 * Cuts a "table.column" text at its dots; the strict function runs the lenient one and then
 * insists on a dot.
 */
#include "vrel/data/table_field.h"

#include "vrel/base/error.h"

namespace vrel {

TableField SplitTableField(std::string_view text, std::string_view default_column) {
  TableField result;
  size_t dot = text.find('.');
  result.table = std::string(text.substr(0, dot));
  if (dot == std::string_view::npos) {
    result.column = std::string(default_column);
    return result;
  }
  size_t second = text.find('.', dot + 1);
  // In "a.b.c" the dots are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the column is "b".
  result.column = std::string(text.substr(dot + 1, second == std::string_view::npos ? second : second - dot - 1));
  // The dot alone decides this: "News." counts as having a column, though an empty one.
  result.has_column = true;
  return result;
}

TableField RequireTableField(std::string_view text, std::string_view member) {
  TableField result = SplitTableField(text, "");
  if (!result.has_column) {
    Raise(err::kSubscriptOutOfRange,
          std::string(member) + " needs \"table.column\"; \"" + std::string(text) + "\" names no column");
  }
  return result;
}

}  // namespace vrel
