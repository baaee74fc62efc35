// The SQLite sessions of each thread, and the wait for a lock that knows about them.
//
// A cursor that is still reading holds a read lock on its file. A write on another connection of
// the same thread (a page that reads with one connection and writes with another, as NewConn
// allows) would wait on that lock for ever, since the reader cannot go on while its own thread
// waits; after the time-out the write would fail. So a session that has to wait first asks the
// thread's other sessions to read their pending results into memory, which ends their reads, and
// then waits for other threads as SQLite's own busy time-out does.
#pragma once

#include <sqlite3.h>

#include <memory>

#include "vrel/data/db/row_stream.h"

namespace vrel {

// Registers `pending` as the open results of the session on `db`, on the calling thread, and
// installs the lock wait on `db`; the registration ends with the returned object.
class SqliteThreadSession {
 public:
  SqliteThreadSession(sqlite3* db, std::weak_ptr<PendingResults> pending);
  ~SqliteThreadSession();
  SqliteThreadSession(const SqliteThreadSession&) = delete;
  SqliteThreadSession& operator=(const SqliteThreadSession&) = delete;
};

}  // namespace vrel
