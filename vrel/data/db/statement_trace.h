// Every statement the connections of this thread send, while an observer lives; for tests and
// diagnostics. Failing statements are reported too, and so are the statements a cursor sends to read
// the rows of one (a count of them, a window of them, a new run for MoveFirst), so that a trace shows
// what a page really cost.
#pragma once

#include <functional>
#include <string>

namespace vrel {

enum class StatementRole {
  kStatement,  // the statement as a connection or recordset was given it
  kRowCount,   // a count of the statement's rows, for RecordCount
  kRows,       // a window of the statement's rows, or the statement run again
};

struct StatementTrace {
  std::string provider;
  std::string statement;  // as Connection.Execute or Recordset.Open received it
  std::string sent;       // what the database received: the driver's translation, or the count or
                          // window statement built on it
  StatementRole role = StatementRole::kStatement;
};

using StatementObserver = std::function<void(const StatementTrace&)>;
class ScopedStatementObserver {
 public:
  explicit ScopedStatementObserver(StatementObserver observer);
  ~ScopedStatementObserver();
  ScopedStatementObserver(const ScopedStatementObserver&) = delete;
  ScopedStatementObserver& operator=(const ScopedStatementObserver&) = delete;

 private:
  StatementObserver previous_;
};

void ReportStatement(const StatementTrace& trace);

// `statement` again, now sending `sent` in the given role.
StatementTrace ReadOf(const StatementTrace& statement, std::string sent, StatementRole role);

}  // namespace vrel
