// The database components that pages create with Server.CreateObject:
// "ADODB.Connection" (a Connection), "ADODB.Recordset" (a Recordset) and "ADOX.Catalog", whose
// Create(connectionString) makes a new, empty database file for a Jet connection string (an SQLite
// file in its place). ProgIDs are matched without regard to case.
#pragma once

#include <memory>

#include "vrel/base/object.h"

namespace vrel {

// Registers the three ProgIDs once per process; later calls do nothing (so a test's
// RegistryOverride stays in force).
void RegisterDatabaseComponents();

class Catalog : public Object {
 public:
  std::string TypeName() const override { return "Catalog"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Only Jet connection strings ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH") can be
  // created; the file must not exist yet.
  void Create(std::string_view connection_string);
};

}  // namespace vrel
