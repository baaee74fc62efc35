#include "vrel/data/db/sqlite_handle_pool.h"

#include <algorithm>
#include <vector>

namespace vrel {
namespace {

// A worker thread serves one site, usually with one database file and sometimes a second (the
// pinyin database, a NewConn): a few handles are enough.
constexpr size_t kKeptPerThread = 4;

void Close(KeptSqliteHandle& handle) {
  handle.statements->Clear();
  sqlite3_close_v2(handle.db);
}

struct KeptHandle {
  KeptSqliteHandle handle;
  SqliteFileId file;
};

struct ThreadHandles {
  std::vector<KeptHandle> kept;  // oldest first
  ~ThreadHandles() {
    for (KeptHandle& h : kept) Close(h.handle);
  }
};

ThreadHandles& Kept() {
  thread_local ThreadHandles handles;
  return handles;
}

constexpr const char* kAnyTemporaryTable = "SELECT 1 FROM temp.sqlite_schema LIMIT 1";

// With the handle's kept statement: every page asks it, and preparing it is most of it. True also
// when the question cannot be answered.
bool HasTemporaryTable(sqlite3* db, SqlitePreparedCache& statements) {
  sqlite3_stmt* stmt = statements.Take(kAnyTemporaryTable);
  if (!stmt && sqlite3_prepare_v2(db, kAnyTemporaryTable, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return true;
  }
  int rc = sqlite3_step(stmt);
  statements.Give(kAnyTemporaryTable, stmt);
  return rc != SQLITE_DONE;
}

// Nothing of one page may reach the next: no statement but the kept ones (which are reset), no
// open transaction, no temporary table.
bool Idle(sqlite3* db, SqlitePreparedCache& statements) {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
    if (!statements.Holds(s)) return false;
  }
  if (!sqlite3_get_autocommit(db) &&
      (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK || !sqlite3_get_autocommit(db))) {
    return false;
  }
  return !HasTemporaryTable(db, statements);
}

}  // namespace

std::optional<KeptSqliteHandle> TakeKeptSqliteHandle(const SqliteFileId& file) {
  std::vector<KeptHandle>& kept = Kept().kept;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it->file == file) {
      KeptSqliteHandle handle = std::move(it->handle);
      kept.erase(std::next(it).base());
      return handle;
    }
  }
  return std::nullopt;
}

void KeepOrCloseSqliteHandle(KeptSqliteHandle handle, const SqliteFileId& file) {
  if (!handle.db) return;
  if (!Idle(handle.db, *handle.statements)) {
    Close(handle);
    return;
  }
  std::vector<KeptHandle>& kept = Kept().kept;
  kept.push_back(KeptHandle{std::move(handle), file});
  if (kept.size() > kKeptPerThread) {
    Close(kept.front().handle);
    kept.erase(kept.begin());
  }
}

}  // namespace vrel
