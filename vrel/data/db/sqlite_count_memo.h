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
  // The count of `count_sql` on `db`: remembered when the file is as it was when it was taken,
  // else from `run`, and remembered with the state the file had before it ran (a commit in
  // between then only makes the next page count again).
  int64_t CountOf(sqlite3* db, const std::string& count_sql, const std::function<int64_t()>& run);

 private:
  struct FileState {
    int64_t data_version = -1;
    int64_t schema_version = -1;
    int64_t own_changes = -1;
    bool operator==(const FileState&) const = default;
  };
  static std::optional<FileState> StateOf(sqlite3* db);

  std::unordered_map<std::string, std::pair<FileState, int64_t>> counts_;
};

}  // namespace vrel
