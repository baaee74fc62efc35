// SharedConnection: the one connection per worker thread that the page's statements run on.
//
// Each Lib creation renews it (new, unopened); EnsureConnection opens it on first use; Term, Die and
// Go close it when statements ran, and Term releases it.
#pragma once

#include <memory>

#include "vrel/data/db/connection.h"

namespace vrel {

void RenewSharedConnection();
// The thread's connection object; null once released.
std::shared_ptr<Connection> SharedConnection();
// Closes it when statements ran on it (DataQuerys > 0); never raises.
void CloseSharedConnectionIfUsed(long data_querys);
void ReleaseSharedConnection();

// Opens the shared connection with the thread's connection string unless it is open; for a MySQL
// database it then sends "SET Names '<MySQL setting>';" (not counted in DataQuerys). When either
// step fails it writes "<p><font color=red>Can't Connection Database!</font></p>", leaves the
// connection closed and ends the response (Response.End returns): the caller then finds the
// connection closed, records its own error and must call ThrowIfPageEnded before returning to the
// page. Raises 424 when the connection object has been released.
void EnsureConnection();

inline constexpr const char* kCannotConnectMessage = "<p><font color=red>Can't Connection Database!</font></p>";

}  // namespace vrel
