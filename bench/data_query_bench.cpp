// The cost the data layer adds to a list page: the Jet rewrite of a paging statement, and one page
// of rows from a 10,000-row SQLite table read into a rows array.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "vrel/data/db/connection.h"
#include "vrel/data/db/jet_sql.h"
#include "vrel/data/db/recordset.h"

namespace {

constexpr const char* kPagingStatement =
    "SELECT * FROM [news] WHERE id not in ( select top 200 id from [news]   order by id desc ) and id in "
    "( select top 220 id from [news]   order by id desc )  order by id desc";

void BM_JetRewriteOfAPagingStatement(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vrel::JetToSqlite(kPagingStatement));
}
BENCHMARK(BM_JetRewriteOfAPagingStatement);

void BM_OnePageOfRows(benchmark::State& state) {
  std::string file = "/tmp/vrel-bench-" + std::to_string(getpid()) + ".mdb";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "create table news (id integer primary key, title text, body text, hits int);"
               "with recursive n(i) as (select 1 union all select i+1 from n where i < 10000)"
               " insert into news select i, '新闻标题 ' || i, printf('%.200c', 'x'), i % 97 from n;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  vrel::Connection conn;
  conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
  for (auto _ : state) {
    auto rs = conn.Execute(kPagingStatement);
    benchmark::DoNotOptimize(rs->GetRows());
  }
  conn.Close();
  unlink(file.c_str());
}
BENCHMARK(BM_OnePageOfRows)->Unit(benchmark::kMicrosecond);

}  // namespace
