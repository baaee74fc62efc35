// The pieces of the SQLite driver that its cursors share: the open database, which lives as long
// as the driver or any cursor still reading from it, its pending results, prepared statements, and
// reading a column of the current row.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vrel/base/variant.h"
#include "vrel/data/db/row_stream.h"
#include "vrel/data/db/sqlite_handle_pool.h"
#include "vrel/data/db/sqlite_prepared_cache.h"
#include "vrel/data/db/sqlite_thread_sessions.h"

namespace vrel {

struct SqliteSession {
  SqliteSession(KeptSqliteHandle handle, SqliteFileId opened)
      : db(handle.db), file(opened), counts(std::move(handle.counts)), statements(std::move(handle.statements)) {}
  ~SqliteSession() { KeepOrCloseSqliteHandle(KeptSqliteHandle{db, std::move(counts), std::move(statements)}, file); }
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  sqlite3* db;
  SqliteFileId file;
  SqliteCountMemo counts;
  std::unique_ptr<SqlitePreparedCache> statements;  // never null; its address outlives every statement
  std::shared_ptr<PendingResults> pending = std::make_shared<PendingResults>();
  SqliteThreadSession thread_session{db, pending};
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  // Prepares the first statement of `sql`; raises db_err::kStatementFailed with SQLite's text.
  // `tail`, when given, is set to the text after it.
  SqliteStatement(sqlite3* db, std::string_view sql, const char** tail = nullptr);
  // The same, taken from the session's kept statements when one of the same text is there, and
  // given back to them when it goes. Only a text that is one whole statement is kept, so `tail`
  // of a kept one is empty.
  SqliteStatement(SqliteSession& session, std::string_view sql, const char** tail = nullptr);
  ~SqliteStatement() { Release(); }
  SqliteStatement(SqliteStatement&& other) noexcept
      : stmt_(std::exchange(other.stmt_, nullptr)),
        cache_(std::exchange(other.cache_, nullptr)),
        sql_(std::move(other.sql_)) {}
  SqliteStatement& operator=(SqliteStatement&& other) noexcept {
    std::swap(stmt_, other.stmt_);
    std::swap(cache_, other.cache_);
    std::swap(sql_, other.sql_);
    return *this;
  }
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

  // Steps once: true on a row, false when done; raises db_err::kStatementFailed on an error.
  bool Step();

 private:
  void Release();

  sqlite3_stmt* stmt_ = nullptr;
  SqlitePreparedCache* cache_ = nullptr;  // where it goes back to, if anywhere
  std::string sql_;                       // the text it is kept under
};

// How a column's values are read, from its declared type: the type is the same for every row, so
// it is looked at once per statement rather than once per value.
struct SqliteColumn {
  bool is_boolean = false;
  bool is_currency = false;
  bool is_date = false;
};
std::vector<SqliteColumn> SqliteColumnsOf(sqlite3_stmt* stmt);
std::vector<std::string> SqliteColumnNames(sqlite3_stmt* stmt);

// The value of column `c` of the statement's current row (sqlite_driver.cpp).
Variant SqliteColumnValue(sqlite3_stmt* stmt, int c, const SqliteColumn& column);
// Appends the values of every column of the current row.
void AppendSqliteRow(sqlite3_stmt* stmt, const std::vector<SqliteColumn>& columns, std::vector<Variant>& values);

// A query that only reads: it neither writes nor begins, ends or rolls back a transaction, so other
// statements may go on reading while it runs, and it may be run again to give the same rows.
bool IsPlainQuery(sqlite3_stmt* stmt);

}  // namespace vrel
