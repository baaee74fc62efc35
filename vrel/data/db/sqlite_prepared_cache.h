// Prepared statements kept on a SQLite handle for the next time the same text runs.
//
// A list page prepares the same few statements on every request: its query, the window of rows,
// the count and the checks of the file's state. Preparing is most of what such a statement costs
// on a warm handle (a page of 20 rows: about 7 us to prepare against 30 us to run), so a statement
// that has finished is reset and kept with its handle, and the next statement of the same text
// takes it back. A statement whose schema has changed since it was prepared is prepared again.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

class SqlitePreparedCache {
 public:
  SqlitePreparedCache() = default;
  ~SqlitePreparedCache();
  SqlitePreparedCache(const SqlitePreparedCache&) = delete;
  SqlitePreparedCache& operator=(const SqlitePreparedCache&) = delete;

  // A kept statement of exactly `sql`, ready to bind and step, or null; the caller owns it until
  // it gives it back.
  sqlite3_stmt* Take(std::string_view sql);
  // Resets `stmt`, clears its bindings and keeps it under `sql`; the least recently used one
  // goes when too many are kept.
  void Give(std::string_view sql, sqlite3_stmt* stmt);
  // Whether `stmt` is one of the kept (idle) statements.
  bool Holds(sqlite3_stmt* stmt) const;
  // Finalises every kept statement.
  void Clear();

  // Whether the file's schema version is other than at the last call (or there was none): a
  // statement prepared since then may have been prepared against the schema the handle knew,
  // which a handle brings up to date only when a statement steps.
  bool SchemaMoved(int64_t schema_version) {
    bool moved = schema_version != schema_version_;
    schema_version_ = schema_version;
    return moved;
  }

 private:
  struct Kept {
    std::string sql;
    sqlite3_stmt* stmt;
  };
  std::vector<Kept> kept_;  // least recently given first
  int64_t schema_version_ = -1;
};

}  // namespace vrel
