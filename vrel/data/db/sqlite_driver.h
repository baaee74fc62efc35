// The SQLite driver: the stand-in for the Jet provider. A "Data Source" path in Windows form is
// mapped through the drive map; the file must exist (creating one is ADOX.CataLog's job), and a real
// Jet (.mdb/.accdb) file is refused with a message that says so.
#pragma once

#include <memory>
#include <string_view>

#include "vrel/data/db/driver.h"

namespace vrel {

std::unique_ptr<Driver> OpenSqliteDriver(std::string_view data_source);

// Creates an empty database file at `data_source`; raises db_err::kDatabaseExists when a file is
// there already, and kOpenFailed when it cannot be created.
void CreateSqliteDatabase(std::string_view data_source);

}  // namespace vrel
