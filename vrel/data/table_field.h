// The "table.column" argument of the aggregate and schema members.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

struct TableField {
  std::string table;   // the text before the first "."
  std::string column;  // between the first and the second "."
  bool has_column = false;
};

// Without ".", the column is `default_column`.
TableField SplitTableField(std::string_view text, std::string_view default_column = "id");

// As SplitTableField, but a text without "." fails with error 9 naming `member`.
TableField RequireTableField(std::string_view text, std::string_view member);

}  // namespace vrel
