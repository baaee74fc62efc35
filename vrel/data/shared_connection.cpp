#include "vrel/data/shared_connection.h"

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/db_components.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

thread_local std::shared_ptr<Connection> shared_connection;

}  // namespace

void RenewSharedConnection() {
  // Every program that creates a Lib gets the database components, whatever else it links.
  RegisterDatabaseComponents();
  shared_connection = NewConnectionObject();
}

std::shared_ptr<Connection> SharedConnection() { return shared_connection; }

void CloseSharedConnectionIfUsed(long data_querys) {
  if (data_querys <= 0 || !shared_connection) return;
  try {
    if (shared_connection->State() != 0) shared_connection->Close();
  } catch (...) {
    // Closing at the end of a page never reports an error.
  }
}

void ReleaseSharedConnection() { shared_connection.reset(); }

void EnsureConnection() {
  if (!shared_connection) Raise(err::kObjectRequired);
  if (shared_connection->State() != 0) return;
  const Settings& settings = ThreadSettings();
  try {
    shared_connection->Open(settings.ConnectionString, "", "", -1);
    if (LCase(settings.Dialect) == "mysql") {
      shared_connection->Execute("SET Names '" + settings.MySQL.Text() + "';");
    }
    return;
  } catch (const ScriptError&) {
    // A connection whose character set could not be set is not used: every text would be garbled.
    if (shared_connection->State() != 0) {
      try {
        shared_connection->Close();
      } catch (const ScriptError&) {
      }
    }
  }
  Response& response = HostResponse();
  response.Write(kCannotConnectMessage);
  response.End();
}

}  // namespace vrel
