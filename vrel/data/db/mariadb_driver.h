// The MySQL driver on MariaDB Connector/C, for "Driver={MySQL ODBC 3.51 Driver};Server=...;" strings.
//
// Keys: Server (localhost: the local socket, from Socket=, else MYSQL_UNIX_PORT as it is at the time
// of the connection, else the client library's default), Port, Database,
// User/UID, Password/PWD, Socket. Every connection runs with NO_BACKSLASH_ESCAPES in its SQL mode, so
// that a backslash in a quoted literal is an ordinary character and doubling quotes (Getvar) is all
// a literal needs. Text goes over the wire in the connection's character set: UTF-8 until a
// "SET Names 'x'" statement, which is carried out with mysql_set_character_set so that client and
// server agree, and text is converted to and from x from then on.
#pragma once

#include <memory>

#include "vrel/data/db/connection_string.h"
#include "vrel/data/db/driver.h"

namespace vrel {

std::unique_ptr<Driver> OpenMariaDbDriver(const ConnectionString& settings);

}  // namespace vrel
