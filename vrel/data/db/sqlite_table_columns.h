// The columns of an SQLite database's tables, read from PRAGMA table_info and kept per connection
// until the schema changes (on this connection or any other: the schema version tells).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vrel/data/db/sortable_date_literals.h"

struct sqlite3;

namespace vrel {

class SqliteTableColumns : public TableColumnSource {
 public:
  explicit SqliteTableColumns(sqlite3* db) : db_(db) {}

  // A column holds dates when its declared type names a date or a time (IsDateTypeName). An
  // unknown table, or one that cannot be read now (the file is locked), has no columns.
  std::vector<TableColumn> ColumnsOf(std::string_view table) override;

 private:
  bool ForgetWhenSchemaChanged();

  sqlite3* db_;
  int schema_version_ = -1;
  std::unordered_map<std::string, std::vector<TableColumn>> tables_;  // by lower-case name
};

}  // namespace vrel
