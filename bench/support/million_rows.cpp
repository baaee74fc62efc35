/*
 * Creates the table on the first call of Get and hands out that same object afterwards. The
 * constructor makes the folder, then the file, then the rows, and the destructor removes the
 * folder with all it holds.
 */
#include "bench/support/million_rows.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace vrel::bench {

const MillionRows& MillionRows::Get() {
  static const MillionRows table;
  return table;
}

MillionRows::MillionRows() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrel-million-rows-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  file_ = folder_ + "/site.mdb";
  sqlite3* db = nullptr;
  sqlite3_open(file_.c_str(), &db);
  char* error = nullptr;
  // Row 1 gets hits 828 (7919 % 1013), and since 1013 is prime, 1013 consecutive ids cover each
  // value from 0 to 1012 once.
  int rc = sqlite3_exec(db,
                        "create table news (id integer primary key, title varchar(40), hits int, sort int, a int);"
                        "create index news_hits on news (hits);"
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)"
                        " insert into news select i, '新闻标题 ' || i, (i * 7919) % 1013, i % 4, i % 2 from n;",
                        nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message);
}

MillionRows::~MillionRows() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace vrel::bench
