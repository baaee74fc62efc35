#include "vrel/data/db/sqlite_count_memo.h"

namespace vrel {
namespace {

// A handle serves one site's list pages: a few distinct counts each.
constexpr size_t kMostCounts = 32;

}  // namespace

int64_t SqliteCountMemo::CountOf(const std::optional<FileState>& state, const std::string& count_sql,
                                 const std::function<int64_t()>& run) {
  auto it = counts_.find(count_sql);
  if (state && it != counts_.end() && it->second.first == *state) return it->second.second;
  int64_t rows = run();
  if (!state) return rows;
  if (counts_.size() >= kMostCounts && !counts_.contains(count_sql)) counts_.clear();
  counts_[count_sql] = {*state, rows};
  return rows;
}

}  // namespace vrel
