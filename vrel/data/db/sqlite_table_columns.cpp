/*
 * Tells which columns a table has and which of them hold dates. Each lookup first compares the
 * database's schema version with the one the kept lists were read under, drops them all when it
 * differs, and queries the table only when no list is left for its lower-case name.
 */
#include "vrel/data/db/sqlite_table_columns.h"

#include <sqlite3.h>

#include "vrel/base/text.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {
namespace {

class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      // A failed prepare leaves get() null, which callers test before stepping.
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

bool SqliteTableColumns::ForgetWhenSchemaChanged() {
  Query read(db_, "PRAGMA schema_version");
  if (!read.get() || sqlite3_step(read.get()) != SQLITE_ROW) return false;
  int version = sqlite3_column_int(read.get(), 0);
  if (version != schema_version_) {
    tables_.clear();
    schema_version_ = version;
  }
  return true;
}

std::vector<TableColumn> SqliteTableColumns::ColumnsOf(std::string_view table) {
  if (!ForgetWhenSchemaChanged()) return {};
  std::string key = LCase(table);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  Query read(db_, "SELECT name, type FROM pragma_table_info(?1)");
  if (!read.get()) return {};
  sqlite3_bind_text(read.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::vector<TableColumn> columns;
  int rc;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 1));
    columns.push_back({name ? name : "", type && IsDateTypeName(type)});
  }
  // A read that breaks off is not kept, so the next call tries again. An unknown table ends
  // normally with no rows, and its empty list is kept.
  if (rc != SQLITE_DONE) return {};
  tables_.emplace(std::move(key), columns);
  return columns;
}

}  // namespace vrel
