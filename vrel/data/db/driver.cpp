#include "vrel/data/db/driver.h"

#include "vrel/base/text.h"
#include "vrel/data/db/connection_string.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/mariadb_driver.h"
#include "vrel/data/db/odbc_driver.h"
#include "vrel/data/db/sqlite_driver.h"

namespace vrel {
namespace {

thread_local std::vector<DriverFactory> driver_overrides;  // the newest is asked first

bool Has(const std::string& lower, std::string_view what) { return lower.find(what) != std::string::npos; }

}  // namespace

std::unique_ptr<Driver> OpenDriver(std::string_view connection_string) {
  for (auto it = driver_overrides.rbegin(); it != driver_overrides.rend(); ++it) {
    if (auto driver = (*it)(connection_string)) return driver;
  }
  ConnectionString settings(connection_string);
  std::string provider = LCase(settings.Get({"provider"}));
  std::string driver = LCase(settings.Get({"driver"}));
  if (provider.starts_with("microsoft.jet") || provider.starts_with("microsoft.ace")) {
    auto source = settings.Find({"data source"});
    if (!source || source->empty()) db_err::Raise(db_err::kOpenFailed, "The connection string names no Data Source.");
    return OpenSqliteDriver(*source);
  }
  if (provider.starts_with("sqloledb") || provider.starts_with("sqlncli") || provider.starts_with("msoledbsql")) {
    return OpenOdbcDriver(FreeTdsConnectionString(settings), settings);
  }
  if (Has(driver, "mysql") || Has(driver, "mariadb")) return OpenMariaDbDriver(settings);
  if (!driver.empty() || settings.Find({"dsn", "filedsn"})) return OpenOdbcDriver(connection_string, settings);
  // The text itself is not repeated: it may hold a password.
  db_err::Raise(db_err::kOpenFailed,
                "No database driver answers for the connection string: it names no Jet or SQLOLEDB "
                "provider, no Driver and no DSN.");
}

ScopedDriverOverride::ScopedDriverOverride(DriverFactory factory) { driver_overrides.push_back(std::move(factory)); }

ScopedDriverOverride::~ScopedDriverOverride() { driver_overrides.pop_back(); }

}  // namespace vrel
