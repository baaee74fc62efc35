#include "vrel/data/db/sqlite_count_memo.h"

namespace vrel {
namespace {

// A handle serves one site's list pages: a few distinct counts each.
constexpr size_t kMostCounts = 32;

std::optional<int64_t> PragmaValue(sqlite3* db, const char* pragma) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::nullopt;
  }
  std::optional<int64_t> value;
  if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

}  // namespace

std::optional<SqliteCountMemo::FileState> SqliteCountMemo::StateOf(sqlite3* db) {
  auto data = PragmaValue(db, "PRAGMA data_version");
  auto schema = PragmaValue(db, "PRAGMA schema_version");
  if (!data || !schema) return std::nullopt;
  return FileState{*data, *schema, sqlite3_total_changes64(db)};
}

int64_t SqliteCountMemo::CountOf(sqlite3* db, const std::string& count_sql, const std::function<int64_t()>& run) {
  std::optional<FileState> state = StateOf(db);
  auto it = counts_.find(count_sql);
  if (state && it != counts_.end() && it->second.first == *state) return it->second.second;
  int64_t rows = run();
  if (!state) return rows;
  if (counts_.size() >= kMostCounts && !counts_.contains(count_sql)) counts_.clear();
  counts_[count_sql] = {*state, rows};
  return rows;
}

}  // namespace vrel
