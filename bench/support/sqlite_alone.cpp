/*
 * Holds one read-only connection and runs statements on it, reading each value by its stored type
 * so that SQLite need not convert it. Failures of opening, preparing and stepping all surface as
 * exceptions.
 */
#include "bench/support/sqlite_alone.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace vrel::bench {

SqliteAlone::SqliteAlone(const std::string& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before closing; a failed open still
    // leaves a handle to close.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    throw std::runtime_error("sqlite: " + message);
  }
}

SqliteAlone::~SqliteAlone() { sqlite3_close(db_); }

long SqliteAlone::Run(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  long rows = 0;
  int rc;
  const int columns = sqlite3_column_count(statement);
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, c)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(statement, c)); break;
      }
    }
  }
  // Finalising before the check frees the statement also when a step failed.
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
  return rows;
}

}  // namespace vrel::bench
