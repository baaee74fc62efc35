#include "vrel/data/shared_connection.h"

namespace vrel {
namespace {

thread_local std::shared_ptr<Connection> shared_connection;

}  // namespace

void RenewSharedConnection() { shared_connection = NewConnectionObject(); }

std::shared_ptr<Connection> SharedConnection() { return shared_connection; }

void CloseSharedConnectionIfUsed(long data_querys) {
  if (data_querys <= 0 || !shared_connection) return;
  try {
    shared_connection->Close();
  } catch (...) {
    // Closing at the end of a page never reports an error.
  }
}

void ReleaseSharedConnection() { shared_connection.reset(); }

}  // namespace vrel
