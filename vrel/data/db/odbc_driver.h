// The ODBC driver on unixODBC: "Provider=Sqloledb;..." strings (SQL Server through FreeTDS, the
// server "(local)" meaning this machine) and any other "Driver=..." or "DSN=..." string, which is
// handed to the driver manager as it stands. Text is exchanged as UTF-8.
#pragma once

#include <memory>
#include <string_view>

#include "vrel/data/db/connection_string.h"
#include "vrel/data/db/driver.h"

namespace vrel {

std::unique_ptr<Driver> OpenOdbcDriver(std::string_view connection_string, const ConnectionString& settings);

// The ODBC connection string for an SQLOLEDB one: Data Source, Initial Catalog, User ID and
// Password become the FreeTDS keys.
std::string FreeTdsConnectionString(const ConnectionString& settings);

}  // namespace vrel
