// Access page mode on the table of 1,000,000 rows: Lib_Record's page 1, middle page and last page
// (20 rows each) beside the same page as one LIMIT/OFFSET statement run by the SQLite C API alone
// (goal: within 3x), and the resident memory a keyset recordset opened as Lib_Record opens it grows
// by while every page is read in turn (goal: under 10 MB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <memory>
#include <string>

#include "bench/support/million_rows.h"
#include "bench/support/sqlite_alone.h"
#include "vrel/data/db/connection.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

using bench::kMillionRows;
using bench::MillionRows;

constexpr int kPageSize = 20;
constexpr int kPages = kMillionRows / kPageSize;
constexpr const char* kPageStatement = "SELECT id,title,hits FROM news ORDER BY id desc";

const struct {
  const char* name;
  int page;
} kPagesTimed[] = {{"first", 1}, {"middle", kPages / 2}, {"last", kPages}};

void BM_AccessPage(benchmark::State& state, int page) {
  const MillionRows& table = MillionRows::Get();
  MemoryHost host(table.folder());
  host.Run({}, [&] {
    Lib lib;
    lib.Prm->DB = "access:///site.mdb";
    lib.Prm->tbPre = "";
    for (auto _ : state) {
      Lib_Record& db = *lib.DB;
      db.Init();
      db.Table = "news";
      db.Field = "id,title,hits";
      db.Num = kPageSize;
      db.Current = page;
      Variant rows = db.Query();
      if (db.Length.ToLong() != kPageSize - 1) state.SkipWithError("not a full page");
      benchmark::DoNotOptimize(rows);
    }
  });
}

void BM_AccessPageStatementAlone(benchmark::State& state, int page) {
  bench::SqliteAlone db(MillionRows::Get().file());
  const std::string sql = std::string(kPageStatement) + " LIMIT " + std::to_string(kPageSize) + " OFFSET " +
                          std::to_string(kPageSize * (page - 1));
  for (auto _ : state) {
    if (db.Run(sql) != kPageSize) state.SkipWithError("not a full page");
  }
}

// The peak resident size since the last reset, in bytes; the reset makes it the current size.
long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) * 1024;
  }
  return -1;
}
bool ResetPeakResident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// One keyset recordset over all rows, positioned page by page (AbsolutePosition, then GetRows of a
// page), from the first page to the last. The counter is the growth of the peak resident size over
// the walk, open included; memory freed by earlier benchmarks is handed back first, so that it
// cannot hide the growth. The pages are larger than a list page's, so that the walk stays within
// seconds when each position costs a statement with an offset (500 pages instead of 50,000); a
// page of 2,000 rows is far below the goal's 10 MB.
constexpr int kWalkPageSize = 2000;
void BM_AccessReadAllPages(benchmark::State& state) {
  const MillionRows& table = MillionRows::Get();
  auto connection = std::make_shared<Connection>();
  connection->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + table.file());
  double growth = 0;
  for (auto _ : state) {
    malloc_trim(0);
    if (!ResetPeakResident()) {
      state.SkipWithError("cannot reset the peak resident size (/proc/self/clear_refs)");
      break;
    }
    const long before = PeakResidentBytes();
    Recordset rs;
    rs.Open(kPageStatement, Variant(connection), 1, 1);
    rs.PageSize(kWalkPageSize);
    long rows = 0;
    for (int page = 1; page <= rs.PageCount(); ++page) {
      rs.AbsolutePosition((page - 1) * kWalkPageSize + 1);
      Variant values = rs.GetRows(kWalkPageSize);
      rows += values.Array().UBound(2) + 1;
    }
    if (rows != kMillionRows) state.SkipWithError("not every row was read");
    growth = static_cast<double>(PeakResidentBytes() - before);
    rs.Close();
  }
  connection->Close();
  state.counters["rss_growth_MB"] = growth / (1 << 20);
}
BENCHMARK(BM_AccessReadAllPages)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const auto& p : kPagesTimed) {
    benchmark::RegisterBenchmark((std::string("BM_AccessPage/") + p.name).c_str(), BM_AccessPage, p.page)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_AccessPageStatementAlone/") + p.name).c_str(),
                                 BM_AccessPageStatementAlone, p.page)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace vrel
