#include "vrel/data/db/db_components.h"

#include <mutex>

#include "vrel/base/text.h"
#include "vrel/base/variant.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/connection_string.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/invoke_support.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/db/sqlite_driver.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {

void Catalog::Create(std::string_view connection_string) {
  ConnectionString settings(connection_string);
  std::string provider = LCase(settings.Get({"provider"}));
  if (!provider.starts_with("microsoft.jet") && !provider.starts_with("microsoft.ace")) {
    db_err::Raise(db_err::kOpenFailed, "ADOX.Catalog creates Jet databases only; the connection string names "
                                       "no Microsoft.Jet provider.");
  }
  auto source = settings.Find({"data source"});
  if (!source || source->empty()) db_err::Raise(db_err::kOpenFailed, "The connection string names no Data Source.");
  CreateSqliteDatabase(*source);
}

Variant Catalog::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  if (SameName(name, "Create")) {
    Create(RequiredArg(args, 0).ToString());
    return {};
  }
  return Object::Invoke(name, kind, args);
}

void RegisterDatabaseComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register("ADOX.Catalog", [] { return std::make_shared<Catalog>(); });
    registry.Register("ADODB.Connection", [] { return NewConnectionObject(); });
    registry.Register("ADODB.Recordset", [] { return std::make_shared<Recordset>(); });
  });
}

namespace {
// Registered at start-up as well, so that pages that never create a Lib find them too; this file
// is always linked, since RenewSharedConnection calls RegisterDatabaseComponents.
[[maybe_unused]] const bool registered_at_start = (RegisterDatabaseComponents(), true);
}  // namespace

}  // namespace vrel
