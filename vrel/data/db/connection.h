// Connection: a database connection as the library and page scripts use it, in the manner of ADO's.
//
//   auto conn = NewConnectionObject();
//   conn->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=z:\\var\\www\\data\\site.mdb");
//   std::shared_ptr<Recordset> rs = conn->Execute("select * from news");
//   conn->Close();
//
// The driver is chosen from the connection string at Open (driver.h). Execute gives a Recordset for
// every statement: open and forward-only for one that returns rows, closed for one that does not.
// Recordsets read their rows as they go; one that is still open keeps the database session alive
// after Close, so that its rows stay readable, as they were before the connection closed.
// Failures raise ScriptError with the database's own text (db_error.h for the numbers).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/data/db/driver.h"

namespace vrel {

class Recordset;

class Connection : public Object {
 public:
  Connection() = default;
  ~Connection() override;

  std::string TypeName() const override { return "Connection"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Opens by a provider connection string (empty: the ConnectionString property). A user name or
  // password given here is added to it. Raises when already open (3705) or when the driver fails.
  void Open(std::string_view connection_string = "", std::string_view user = "",
            std::string_view password = "", int options = -1);
  int State() const { return driver_ ? 1 : 0; }  // 0 closed, 1 open
  std::shared_ptr<Recordset> Execute(std::string_view sql);
  // The rows of a statement for a cursor of the given kind; null for a statement without rows.
  std::unique_ptr<Cursor> Run(std::string_view sql, CursorKind kind, std::optional<FirstRead> first_read = {});
  void Close();  // a closed connection stays closed; closing twice raises 3704, as in ADO
  // The provider of the last Open: "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB.1", "MSDASQL.1"; "MSDASQL"
  // before any.
  std::string Provider() const { return provider_; }
  const std::string& ConnectionString() const { return connection_string_; }
  void ConnectionString(std::string_view text);  // 3705 while open

 private:
  std::unique_ptr<Driver> driver_;
  std::string connection_string_;
  std::string provider_ = "MSDASQL";
};

// A new, unopened connection object.
std::shared_ptr<Connection> NewConnectionObject();

}  // namespace vrel
