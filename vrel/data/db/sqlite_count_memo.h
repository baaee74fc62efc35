// Row counts of queries, remembered on a SQLite handle while its file has not changed.
//
// A list page in Access page mode counts its query on every request, and on a large table the count
// is most of the page (a million rows: 1.5 ms for the count against 10 us for a page of 20 rows).
// A count is kept with the state of the file it was taken on: the connection's data version (which
// moves when another connection commits), its own change counter, and the schema version. When
// none has moved, the count is still exact, so it is answered without running; anything else runs
// it again. This is not the application's count cache (CountCache), which may answer with a count
// of some age on purpose.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace vrel {

class SqliteCountMemo {
 public:
  // What the handle tells of its file: its data version (PRAGMA data_version), schema version and
  // the handle's own change counter (sqlite3_total_changes64).
  struct FileState {
    int64_t data_version = -1;
    int64_t schema_version = -1;
    int64_t own_changes = -1;
    bool operator==(const FileState&) const = default;
  };

  // The count of `count_sql` on a file in `state` (none: unknown, nothing is remembered):
  // remembered when the file is as it was when it was taken, else from `run`, which the caller
  // runs in the same read transaction as it read the state, and remembered with that state.
  int64_t CountOf(const std::optional<FileState>& state, const std::string& count_sql,
                  const std::function<int64_t()>& run);

 private:

  std::unordered_map<std::string, std::pair<FileState, int64_t>> counts_;
};

}  // namespace vrel
