// SharedConnection: the one connection per worker thread that the page's statements run on.
//
// Each Lib creation renews it (new, unopened); it is opened on first use, closed by Term, Die and Go
// when statements ran, and released by Term.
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

}  // namespace vrel
