// The drivers behind Connection: one open session with a database each.
//
// The driver is chosen from the provider connection string:
// - "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH" (or Microsoft.ACE): the SQLite file PATH,
//   standing in for the Jet provider (sqlite_driver.h);
// - "Driver={MySQL ODBC 3.51 Driver};..." (any driver name holding "MySQL" or "MariaDB"):
//   MariaDB Connector/C (mariadb_driver.h);
// - "Provider=Sqloledb;..." and any other "Driver=..." or "DSN=..." string: unixODBC, with FreeTDS
//   for SQL Server (odbc_driver.h).
// A driver streams: rows are read from the database as a recordset asks for them (row_stream.h,
// cursor.h). Where a protocol allows one pending result per connection, the driver holds the
// pending result in memory before it sends the next statement.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vrel/data/db/cursor.h"
#include "vrel/data/db/row_stream.h"
#include "vrel/data/db/statement_trace.h"

namespace vrel {

class Driver {
 public:
  virtual ~Driver() = default;

  // The ADO provider name of the connection: "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB.1", "MSDASQL.1".
  virtual std::string Provider() const = 0;
  // The text the database receives for `sql` (the Jet rewrite for SQLite, else unchanged).
  virtual std::string Translate(std::string_view sql) const { return std::string(sql); }
  // Runs one statement, `statement.sent` (translated); raises ScriptError (db_err::kStatementFailed)
  // with the database's text when it fails. Its rows, or null for a statement that returns none.
  virtual std::unique_ptr<RowStream> Execute(const StatementTrace& statement) = 0;
  // The rows of a statement for a recordset of this kind: by default a cursor over Execute. A
  // driver may use `first_read` to read those rows together with what opening the cursor reads.
  virtual std::unique_ptr<Cursor> OpenCursor(const StatementTrace& statement, CursorKind kind,
                                             std::optional<FirstRead> first_read) {
    (void)first_read;
    return CursorOver(Execute(statement), kind);
  }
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

}  // namespace vrel
