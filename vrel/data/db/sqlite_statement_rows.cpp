#include "vrel/data/db/sqlite_statement_rows.h"

#include <utility>

#include "vrel/base/error.h"
#include "vrel/data/db/db_error.h"

namespace vrel {
namespace {

class StatementRows final : public StreamedRows {
 public:
  StatementRows(std::shared_ptr<SqliteSession> session, SqliteStatement statement, const StatementTrace& trace)
      : StreamedRows(session->pending, trace),
        session_(std::move(session)),
        statement_(std::move(statement)),
        kinds_(SqliteColumnsOf(statement_.get())) {
    columns_ = SqliteColumnNames(statement_.get());
    const int prepared = sqlite3_stmt_status(statement_.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
    Begin();
    // A handle learns of another connection's schema change only when a statement steps: the
    // statement is then prepared again, and its columns are the table's columns now.
    if (sqlite3_stmt_status(statement_.get(), SQLITE_STMTSTATUS_REPREPARE, 0) != prepared) {
      kinds_ = SqliteColumnsOf(statement_.get());
      columns_ = SqliteColumnNames(statement_.get());
    }
  }
  ~StatementRows() override { Release(); }

 private:
  void Start() override {
    sqlite3_reset(statement_.get());
    error_.clear();
    on_row_ = statement_.Step();
    if (!on_row_) Release();
  }

  bool Fetch(std::vector<Variant>& values) override {
    if (!error_.empty()) db_err::Raise(db_err::kStatementFailed, std::exchange(error_, ""));
    if (!on_row_) return false;
    AppendSqliteRow(statement_.get(), kinds_, values);
    // A failure on the way to the next row belongs to that row: this one has been read.
    try {
      on_row_ = statement_.Step();
    } catch (const ScriptError& e) {
      on_row_ = false;
      error_ = e.description();
    }
    if (!on_row_) Release();
    return true;
  }

  // A reset keeps the prepared statement for a restart and ends its read of the database.
  void Release() override { sqlite3_reset(statement_.get()); }

  std::shared_ptr<SqliteSession> session_;
  SqliteStatement statement_;
  std::vector<SqliteColumn> kinds_;
  bool on_row_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<RowStream> SqliteStatementRows(std::shared_ptr<SqliteSession> session, SqliteStatement statement,
                                               const StatementTrace& trace) {
  return std::make_unique<StatementRows>(std::move(session), std::move(statement), trace);
}

}  // namespace vrel
