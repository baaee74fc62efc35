// The cost of a page of Lib_Record1 on the table of 1,000,000 rows: every fetch strategy on page 1,
// the middle page and the last page, the strategy Query chooses, and the count that precedes every
// query unless it is cached. SQL Server's strategies run on SQLite through the Jet rewrite, as in
// the tests.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/support/million_rows.h"
#include "vrel/base/text.h"
#include "vrel/data/db/driver.h"
#include "vrel/data/db/sqlite_driver.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace {

using vrel::Lib;
using vrel::Lib_Record1;
using vrel::Variant;

constexpr int kPageSize = 20;
constexpr int kPages = vrel::bench::kMillionRows / kPageSize;

// Runs `body` inside one page run whose shared connection is the benchmark table, standing in for
// SQL Server.
void InPage(const std::function<void(Lib&)>& body) {
  const vrel::bench::MillionRows& db = vrel::bench::MillionRows::Get();
  vrel::ScopedDriverOverride sql_server([&](std::string_view cs) -> std::unique_ptr<vrel::Driver> {
    if (vrel::LCase(cs).find("sqloledb") == std::string::npos) return nullptr;
    return vrel::OpenSqliteDriver(db.file());
  });
  vrel::MemoryHost host(db.folder());
  vrel::PageRequest request;
  request.script_name = "/admin/news.asp";
  host.Run(request, [&] {
    Lib lib;
    lib.Prm->DB = "Provider=Sqloledb;Data Source=(local);Initial Catalog=site;";
    body(lib);
  });
}

// Sets DB1 up for `page`, with the count taken from the cache, so that the figures show the fetch
// alone.
void Prepare(Lib_Record1& db, int page, bool by_hits) {
  db.Init();
  db.Table("news");
  db.PrimaryKey("id");
  db.Fields("id,title,hits");
  db.PageSize(kPageSize);
  db.Cache(3600);
  db.Current(page);
  if (by_hits) db.AddOrder("hits", "desc");
}

using Fetch = std::function<Variant(Lib_Record1&)>;

// `prepared`: the strategy runs after initSelf (Query runs initSelf itself). Each run is a new
// page run with a new application, so the count is put into its cache before the clock starts.
void RunStrategy(benchmark::State& state, const Fetch& fetch, int page, bool by_hits, bool prepared = true) {
  InPage([&](Lib& lib) {
    Prepare(*lib.DB1, page, by_hits);
    lib.DB1->initSelf();
    for (auto _ : state) {
      Lib_Record1& db = *lib.DB1;
      Prepare(db, page, by_hits);
      if (prepared) db.initSelf();
      Variant rows = fetch(db);
      if (!rows.IsArray()) state.SkipWithError("no rows");
      benchmark::DoNotOptimize(rows);
    }
  });
}

struct Named {
  const char* name;
  Fetch fetch;
  bool first, middle, last;  // the pages it serves (ordered by the key)
};

void RegisterAll() {
  const Named strategies[] = {
      {"PosPageOneGetRows", [](Lib_Record1& d) { return d.PosPageOneGetRows(); }, true, false, false},
      {"NegPageOneGetRows", [](Lib_Record1& d) { return d.NegPageOneGetRows(); }, false, false, true},
      {"PosPKCutGetRows", [](Lib_Record1& d) { return d.PosPKCutGetRows(">", "MAX"); }, false, true, true},
      {"NegPKCutGetRows", [](Lib_Record1& d) { return d.NegPKCutGetRows("<", "MIN"); }, true, true, false},
      {"PosTopNegTopGetRows", [](Lib_Record1& d) { return d.PosTopNegTopGetRows(); }, true, true, true},
      {"NegTopPosTopGetRows", [](Lib_Record1& d) { return d.NegTopPosTopGetRows(); }, true, true, true},
      {"LimitGetRows", [](Lib_Record1& d) { return d.LimitGetRows(); }, true, true, true},
      {"AbsolutePositionGetRows", [](Lib_Record1& d) { return d.AbsolutePositionGetRows(); }, true, true, true},
      {"PosTopNotInGetRows", [](Lib_Record1& d) { return d.PosTopNotInGetRows(); }, true, true, true},
      {"NegTopNotInGetRows", [](Lib_Record1& d) { return d.NegTopNotInGetRows(); }, true, true, true},
  };
  const struct {
    const char* name;
    int page;
  } pages[] = {{"first", 1}, {"middle", kPages / 2}, {"last", kPages}};
  for (const Named& s : strategies) {
    const bool serves[] = {s.first, s.middle, s.last};
    for (int i = 0; i < 3; ++i) {
      if (!serves[i]) continue;
      benchmark::RegisterBenchmark((std::string("Strategy/") + s.name + "/" + pages[i].name).c_str(),
                                   [fetch = s.fetch, page = pages[i].page](benchmark::State& state) {
                                     RunStrategy(state, fetch, page, false);
                                   })
          ->Unit(benchmark::kMillisecond);
    }
  }
  // What Query picks, by the key and by a column with ties.
  for (bool by_hits : {false, true}) {
    for (const auto& p : pages) {
      benchmark::RegisterBenchmark(
          (std::string("Query/") + (by_hits ? "by_hits/" : "by_key/") + p.name).c_str(),
          [page = p.page, by_hits](benchmark::State& state) {
            RunStrategy(state, [](Lib_Record1& d) { return d.Query(); }, page, by_hits, false);
          })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The count that every uncached query runs first: of all rows, and under a condition.
void BM_Count(benchmark::State& state) {
  const bool condition = state.range(0) != 0;
  InPage([&](Lib& lib) {
    for (auto _ : state) {
      Lib_Record1& db = *lib.DB1;
      Prepare(db, 1, false);
      db.Cache(0);
      if (condition) db.AddWhere("a=1");
      db.Init_Where();
      db.Init_RecordCount();
      benchmark::DoNotOptimize(db.m_RecordCount);
    }
  });
}
BENCHMARK(BM_Count)->Arg(0)->Arg(1)->ArgNames({"where_a"})->Unit(benchmark::kMillisecond);

const bool registered = (RegisterAll(), true);

}  // namespace
