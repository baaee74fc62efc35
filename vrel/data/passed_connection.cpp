/*
 * Lets statements run on a connection that the page hands over. After PassedConnection has taken
 * the object out of the argument, the other functions call the built-in Connection directly when
 * it is one, and otherwise reach the same members by name through Invoke.
 */
#include "vrel/data/passed_connection.h"

#include "vrel/data/connection_address.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/recordset.h"

namespace vrel {

ObjectPtr PassedConnection(const Variant& vConn) {
  if (!vConn.IsObject()) return nullptr;
  return vConn.ToObject();
}

int ConnectionState(Object& connection) {
  if (auto* conn = dynamic_cast<Connection*>(&connection)) return conn->State();
  return connection.Invoke("State", CallKind::PropertyGet, {}).ToLong();
}

Variant ExecuteOn(Object& connection, std::string_view sql) {
  if (auto* conn = dynamic_cast<Connection*>(&connection)) return Variant(conn->Execute(sql));
  Variant args[] = {Variant(sql)};
  return connection.Invoke("Execute", CallKind::Method, args);
}

std::string ConnectionDialect(Object& connection) {
  if (auto* conn = dynamic_cast<Connection*>(&connection)) return DialectOfProvider(conn->Provider());
  return DialectOfProvider(connection.Invoke("Provider", CallKind::PropertyGet, {}).Text());
}

}  // namespace vrel
