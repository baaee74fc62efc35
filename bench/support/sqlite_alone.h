// A statement run by the SQLite C API alone: the yardstick the list benchmarks set the library's
// work beside. The statement is prepared, stepped through and finalised on each call, and every
// value of every row is read the way a driver reads it (whole numbers, floating point, text).
#pragma once

#include <sqlite3.h>

#include <string>

namespace vrel::bench {

class SqliteAlone {
 public:
  explicit SqliteAlone(const std::string& file);  // opens the file read-only
  ~SqliteAlone();
  SqliteAlone(const SqliteAlone&) = delete;
  SqliteAlone& operator=(const SqliteAlone&) = delete;

  // Runs `sql` and returns the number of rows; throws std::runtime_error when it fails.
  long Run(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace vrel::bench
