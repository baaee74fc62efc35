#include "vrel/data/db/sqlite_handle_pool.h"

#include <algorithm>
#include <vector>

namespace vrel {
namespace {

// A worker thread serves one site, usually with one database file and sometimes a second (the
// pinyin database, a NewConn): a few handles are enough.
constexpr size_t kKeptPerThread = 4;

struct KeptHandle {
  KeptSqliteHandle handle;
  SqliteFileId file;
};

struct ThreadHandles {
  std::vector<KeptHandle> kept;  // oldest first
  ~ThreadHandles() {
    for (const KeptHandle& h : kept) sqlite3_close_v2(h.handle.db);
  }
};

ThreadHandles& Kept() {
  thread_local ThreadHandles handles;
  return handles;
}

int CountRow(void* found, int, char**, char**) {
  *static_cast<bool*>(found) = true;
  return 0;
}

// Nothing of one page may reach the next: no statement, no open transaction, no temporary table.
bool Idle(sqlite3* db) {
  if (sqlite3_next_stmt(db, nullptr) != nullptr) return false;
  if (!sqlite3_get_autocommit(db) &&
      (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK || !sqlite3_get_autocommit(db))) {
    return false;
  }
  bool temporary = false;
  if (sqlite3_exec(db, "SELECT 1 FROM temp.sqlite_schema LIMIT 1", CountRow, &temporary, nullptr) != SQLITE_OK) {
    return false;
  }
  return !temporary;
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
  if (!Idle(handle.db)) {
    sqlite3_close_v2(handle.db);
    return;
  }
  std::vector<KeptHandle>& kept = Kept().kept;
  kept.push_back(KeptHandle{std::move(handle), file});
  if (kept.size() > kKeptPerThread) {
    sqlite3_close_v2(kept.front().handle.db);
    kept.erase(kept.begin());
  }
}

}  // namespace vrel
