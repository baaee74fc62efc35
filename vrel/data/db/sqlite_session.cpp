#include "vrel/data/db/sqlite_session.h"

#include "vrel/data/db/db_error.h"
#include "vrel/data/db/sql_tokens.h"
#include "vrel/data/db/sql_values.h"

namespace vrel {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, const char** tail) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, tail) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_err::Raise(db_err::kStatementFailed, message);
  }
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_err::Raise(db_err::kStatementFailed, sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

std::vector<SqliteColumn> SqliteColumnsOf(sqlite3_stmt* stmt) {
  std::vector<SqliteColumn> columns(static_cast<size_t>(sqlite3_column_count(stmt)));
  for (size_t c = 0; c < columns.size(); ++c) {
    const char* declared_c = sqlite3_column_decltype(stmt, static_cast<int>(c));
    std::string_view declared = declared_c ? declared_c : "";
    if (declared.empty()) continue;
    columns[c].is_boolean = IsBooleanTypeName(declared);
    columns[c].is_currency = IsCurrencyTypeName(declared);
    columns[c].is_date = IsDateTypeName(declared);
  }
  return columns;
}

std::vector<std::string> SqliteColumnNames(sqlite3_stmt* stmt) {
  std::vector<std::string> names;
  int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    names.emplace_back(name ? name : "");
  }
  return names;
}

void AppendSqliteRow(sqlite3_stmt* stmt, const std::vector<SqliteColumn>& columns, std::vector<Variant>& values) {
  for (size_t c = 0; c < columns.size(); ++c) values.push_back(SqliteColumnValue(stmt, static_cast<int>(c), columns[c]));
}

bool IsPlainQuery(sqlite3_stmt* stmt) {
  // BEGIN, COMMIT, ROLLBACK, SAVEPOINT and ATTACH count as read-only to SQLite, yet a ROLLBACK
  // aborts the statements still reading: only SELECT (and WITH ... SELECT) is plain.
  if (!sqlite3_stmt_readonly(stmt)) return false;
  const char* sql = sqlite3_sql(stmt);
  for (const SqlToken& t : TokenizeSql(sql ? sql : "")) {
    if (t.Significant()) return t.IsWord("select") || t.IsWord("with") || t.IsWord("values");
  }
  return false;
}

}  // namespace vrel
