// Open SQLite handles kept on their thread from one request to the next.
//
// Every page opens the site's database anew and closes it at its end. Opening is dearer than a
// page's statements: SQLite reads and parses the schema again and starts on a cold page cache
// (a count over 20,000 rows: about 300 us more than on a warm handle). So a handle that is closed
// cleanly is kept, per thread and per file, and the next page of the thread on the same file
// takes it back. SQLite checks its cache against the file's change counter before each read, so
// what other connections wrote is seen as with a new handle.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <memory>
#include <optional>

#include "vrel/data/db/sqlite_count_memo.h"
#include "vrel/data/db/sqlite_prepared_cache.h"

namespace vrel {

// A database file by identity rather than by name: a file deleted and made again under the same
// name is another file, and a handle on the old one must not serve it.
struct SqliteFileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const SqliteFileId&) const = default;
};

// A handle with what it remembers of its file.
struct KeptSqliteHandle {
  sqlite3* db = nullptr;
  SqliteCountMemo counts;
  std::unique_ptr<SqlitePreparedCache> statements = std::make_unique<SqlitePreparedCache>();
};

// A kept handle on `file`, or none when the thread has none.
std::optional<KeptSqliteHandle> TakeKeptSqliteHandle(const SqliteFileId& file);

// Keeps `db` for its thread when it is idle: no statement left but its kept ones, no transaction open (one left open
// is rolled back, as closing the connection would), no temporary table. Otherwise, or past the few
// kept per thread, the handle is closed.
void KeepOrCloseSqliteHandle(KeptSqliteHandle handle, const SqliteFileId& file);

}  // namespace vrel
