#include "vrel/data/db/sqlite_session.h"

#include <algorithm>
#include <cctype>

#include "vrel/base/text.h"
#include "vrel/data/db/db_error.h"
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

SqliteStatement::SqliteStatement(SqliteSession& session, std::string_view sql, const char** tail) {
  if ((stmt_ = session.statements->Take(sql))) {
    if (tail) *tail = "";
  } else {
    const char* rest = nullptr;
    *this = SqliteStatement(session.db, sql, &rest);
    if (tail) *tail = rest;
    // Only a text that is this statement alone may be found again by its text.
    bool whole = rest && std::all_of(rest, sql.data() + sql.size(), [](char c) {
      return std::isspace(static_cast<unsigned char>(c));
    });
    if (!stmt_ || !whole) return;
  }
  cache_ = session.statements.get();
  sql_ = sql;
}

void SqliteStatement::Release() {
  if (!stmt_) return;
  if (cache_) {
    cache_->Give(sql_, stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  cache_ = nullptr;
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

namespace {

// The first word of a statement, after blanks and comments; statements may be long (an INSERT of
// many rows), so the rest is not looked at.
std::string_view FirstWord(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end;
    } else if (sql.substr(i, 2) == "/*") {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else {
      break;
    }
  }
  size_t start = i;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
  return sql.substr(start, i - start);
}

}  // namespace

bool IsPlainQuery(sqlite3_stmt* stmt) {
  // BEGIN, COMMIT, ROLLBACK, SAVEPOINT and ATTACH count as read-only to SQLite, yet a ROLLBACK
  // aborts the statements still reading: only SELECT (and WITH ... SELECT) is plain.
  if (!sqlite3_stmt_readonly(stmt)) return false;
  const char* sql = sqlite3_sql(stmt);
  std::string word = LCase(FirstWord(sql ? sql : ""));
  return word == "select" || word == "with" || word == "values";
}

}  // namespace vrel
