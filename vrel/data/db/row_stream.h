// The rows of one statement as a driver hands them over: read once, in order, as they are asked
// for, so that a result is never decoded whole before anyone looks at it.
//
// A connection can have few results open at once: MariaDB and ODBC (SQL Server without MARS) allow
// one pending result per connection, and a SQLite statement that writes must not run under a cursor
// that is still reading. Each driver keeps its open results in a PendingResults and, before such a
// statement, asks them to Hold(): read their remaining rows into memory and let the database go.
// Nothing is lost that way; the cursor reading them does not notice.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "vrel/base/variant.h"
#include "vrel/data/db/statement_trace.h"

namespace vrel {

// Rows already in memory. A statement that returns no rows (UPDATE, CREATE ...) has no columns.
struct ResultData {
  std::vector<std::string> columns;
  std::vector<Variant> values;  // row by row: value (row r, column c) at r * columns.size() + c

  bool HasRows() const { return !columns.empty(); }
  size_t RowCount() const { return columns.empty() ? 0 : values.size() / columns.size(); }
};

class RowStream {
 public:
  virtual ~RowStream() = default;
  const std::vector<std::string>& Columns() const { return columns_; }
  // Appends the next row's values (one per column) to `values`; false after the last row.
  virtual bool Next(std::vector<Variant>& values) = 0;
  // Reads the statement again from its first row: what ADO does for MoveFirst on a forward-only
  // result.
  virtual void Restart() = 0;

 protected:
  std::vector<std::string> columns_;
};

// A RowStream over rows already read (the test stand-ins for servers that cannot run here).
// Null when `rows` has no columns.
std::unique_ptr<RowStream> StreamOf(ResultData rows);

class PendingResult {
 public:
  virtual ~PendingResult() = default;
  // Reads what is left of the result into memory and frees the database's side of it. Never
  // leaves the result registered, even when reading fails (the failure then comes with the reads).
  virtual void Hold() = 0;
};

// The results of one connection that still hold something of the database.
class PendingResults {
 public:
  void Add(PendingResult* result);
  void Remove(PendingResult* result);
  void HoldAll();
  bool Empty() const { return open_.empty(); }

 private:
  std::vector<PendingResult*> open_;
};

// The frame of a driver's streaming result: Hold, Restart and the bookkeeping with PendingResults;
// a driver supplies Start, Fetch and Release.
class StreamedRows : public RowStream, public PendingResult {
 public:
  bool Next(std::vector<Variant>& values) final;
  void Restart() final;
  void Hold() final;

 protected:
  // `statement`: reported again when a restart runs it again.
  StreamedRows(std::shared_ptr<PendingResults> pending, StatementTrace statement)
      : pending_(std::move(pending)), statement_(std::move(statement)) {}
  ~StreamedRows() override;  // a derived class calls Release() in its own destructor

  // Runs the statement from the start (the derived constructor calls Begin() for the first run).
  virtual void Start() = 0;
  // Appends the next row's values from the database; false after the last.
  virtual bool Fetch(std::vector<Variant>& values) = 0;
  // Lets go of the database's result; safe to call when there is none.
  virtual void Release() = 0;
  // Start() and registration; the derived constructor calls it once its members are ready.
  void Begin();

 private:
  void Finish();  // Release() and unregister

  std::shared_ptr<PendingResults> pending_;
  StatementTrace statement_;
  bool registered_ = false;
  bool live_ = false;  // the database still has rows for us
  std::deque<Variant> held_;
  std::exception_ptr held_failure_;
};

}  // namespace vrel
