// The vConn argument of the statement members: a connection object passed by the page (from NewConn,
// or any object with State, Execute and Provider, called late-bound), or none.
#pragma once

#include <string>
#include <string_view>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

// The object `vConn` holds; null for a missing argument, a non-object or Nothing.
ObjectPtr PassedConnection(const Variant& vConn);

int ConnectionState(Object& connection);
// Runs `sql`; the Recordset it gives, as a Variant.
Variant ExecuteOn(Object& connection, std::string_view sql);
// "access", "mssql" or "mysql", from the connection's Provider.
std::string ConnectionDialect(Object& connection);

}  // namespace vrel
