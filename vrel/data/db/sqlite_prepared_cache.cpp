#include "vrel/data/db/sqlite_prepared_cache.h"

namespace vrel {
namespace {

// A site's pages run a few dozen distinct statements; the ones a list page repeats fit well.
constexpr size_t kMostKept = 16;

}  // namespace

SqlitePreparedCache::~SqlitePreparedCache() { Clear(); }

sqlite3_stmt* SqlitePreparedCache::Take(std::string_view sql) {
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    if (it->sql != sql) continue;
    sqlite3_stmt* stmt = it->stmt;
    kept_.erase(std::next(it).base());
    // The handle's own schema change marks its statements: their columns may be other ones now,
    // and what is read of them before the first step would be the old ones.
    if (sqlite3_expired(stmt)) {
      sqlite3_finalize(stmt);
      return nullptr;
    }
    return stmt;
  }
  return nullptr;
}

void SqlitePreparedCache::Give(std::string_view sql, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (const Kept& k : kept_) {
    if (k.sql == sql) {  // a second statement of the same text was open at the same time
      sqlite3_finalize(stmt);
      return;
    }
  }
  if (kept_.size() >= kMostKept) {
    sqlite3_finalize(kept_.front().stmt);
    kept_.erase(kept_.begin());
  }
  kept_.push_back(Kept{std::string(sql), stmt});
}

bool SqlitePreparedCache::Holds(sqlite3_stmt* stmt) const {
  for (const Kept& k : kept_) {
    if (k.stmt == stmt) return true;
  }
  return false;
}

void SqlitePreparedCache::Clear() {
  for (const Kept& k : kept_) sqlite3_finalize(k.stmt);
  kept_.clear();
}

}  // namespace vrel
