// The drivers behind Connection: one open session with a database each.
//
// The driver is chosen from the provider connection string:
// - "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH" (or Microsoft.ACE): the SQLite file PATH,
//   standing in for the Jet provider (sqlite_driver.h);
// - "Driver={MySQL ODBC 3.51 Driver};..." (any driver name holding "MySQL" or "MariaDB"):
//   MariaDB Connector/C (mariadb_driver.h);
// - "Provider=Sqloledb;..." and any other "Driver=..." or "DSN=..." string: unixODBC, with FreeTDS
//   for SQL Server (odbc_driver.h).
// A driver answers statements with their rows fully read, so that a connection is free for the next
// statement at once (SQL Server without MARS allows one pending result per connection) and every
// result can scroll.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

// The rows of one statement. A statement that returns no rows (UPDATE, CREATE ...) has no columns.
struct ResultData {
  std::vector<std::string> columns;
  std::vector<Variant> values;  // row by row: value (row r, column c) at r * columns.size() + c

  bool HasRows() const { return !columns.empty(); }
  size_t RowCount() const { return columns.empty() ? 0 : values.size() / columns.size(); }
};

class Driver {
 public:
  virtual ~Driver() = default;

  // The ADO provider name of the connection: "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB.1", "MSDASQL.1".
  virtual std::string Provider() const = 0;
  // The text the database receives for `sql` (the Jet rewrite for SQLite, else unchanged).
  virtual std::string Translate(std::string_view sql) const { return std::string(sql); }
  // Runs one translated statement; raises ScriptError (db_err::kStatementFailed) with the database's
  // text when it fails.
  virtual ResultData Run(const std::string& sql) = 0;
};

// Opens the driver that answers for the connection string; raises ScriptError (db_err::kOpenFailed)
// with the driver's text when it cannot connect, or when no driver answers.
std::unique_ptr<Driver> OpenDriver(std::string_view connection_string);

// A driver in place of the real ones on this thread, while the object lives: the factory is asked
// first (the newest of several first) and may return null to leave a connection string to the
// others. Tests stand in for SQL Server this way, since no SQL Server runs here. Overrides end in
// the reverse order of their start.
using DriverFactory = std::function<std::unique_ptr<Driver>(std::string_view connection_string)>;
class ScopedDriverOverride {
 public:
  explicit ScopedDriverOverride(DriverFactory factory);
  ~ScopedDriverOverride();
  ScopedDriverOverride(const ScopedDriverOverride&) = delete;
  ScopedDriverOverride& operator=(const ScopedDriverOverride&) = delete;
};

// Every statement a connection of this thread runs, as given and as sent to the database, while the
// observer lives; for tests and diagnostics. Failing statements are reported too.
struct StatementTrace {
  std::string provider;
  std::string statement;  // as Connection.Execute received it
  std::string sent;       // after the driver's translation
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

// Called by Connection for every statement.
void ReportStatement(const StatementTrace& trace);

}  // namespace vrel
