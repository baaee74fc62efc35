/*
 * Hands each reported statement to the observer installed on the calling thread; without one, a
 * report does nothing.
 */
#include "vrel/data/db/statement_trace.h"

namespace vrel {
namespace {

thread_local StatementObserver statement_observer;

}  // namespace

ScopedStatementObserver::ScopedStatementObserver(StatementObserver observer)
    : previous_(std::move(statement_observer)) {
  statement_observer = std::move(observer);
}

// Puts the outer observer back, so nested scopes must end in reverse order.
ScopedStatementObserver::~ScopedStatementObserver() { statement_observer = std::move(previous_); }

void ReportStatement(const StatementTrace& trace) {
  if (statement_observer) statement_observer(trace);
}

StatementTrace ReadOf(const StatementTrace& statement, std::string sent, StatementRole role) {
  return {statement.provider, statement.statement, std::move(sent), role};
}

}  // namespace vrel
