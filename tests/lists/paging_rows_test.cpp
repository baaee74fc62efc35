// Rows, not only statements: every page the list classes return equals the slice of a plainly
// sorted list, on every dialect's database, for the orderings and page positions where paging
// statements go wrong (first, both halves, last, beyond the last; ties in the ordering column; the
// key in the middle of several columns; with and without a condition).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"
#include "tests/lists/paging_sites.h"

namespace vrel {
namespace {

using testing::NewsRow;
using testing::PagingSite;
using testing::RowTexts;
using testing::SortKey;

constexpr int kPageSize = 10;

struct Ordering {
  const char* name;
  const char* record_order;                                  // Lib_Record.Order
  std::vector<SortKey> record_keys;                          // the order Lib_Record's rows follow
  std::vector<std::pair<const char*, const char*>> entries;  // Lib_Record1.AddOrder
  std::vector<SortKey> record1_keys;                         // the order Lib_Record1's rows follow
  std::vector<SortKey> caller_keys;  // the caller's ordering alone, as the Access strategy orders
  bool key_only_ascending = false;                           // Lib_Record1 orders by the key alone
  bool key_only_descending = false;
};

const std::vector<Ordering>& Orderings() {
  static const std::vector<Ordering> orderings = {
      // Without an ordering SQLite, standing in for Access, returns the rows in key order.
      {"no ordering", "", {{0, true}}, {}, {{0, false}}, {{0, false}}, true, false},
      {"key descending", "id desc", {{0, true}}, {{"id", "desc"}}, {{0, true}}, {{0, true}}, false, true},
      // Lib_Record breaks the ties by the key, newest first.
      {"non-unique column", "hits desc", {{2, true}, {0, true}}, {{"hits", "desc"}}, {{2, true}, {0, false}},
       {{2, true}}},
      {"several columns, key in the middle", "sort desc,id desc,hits asc", {{3, true}, {0, true}},
       {{"sort", "desc"}, {" ID ", "Desc"}, {"hits", "asc"}}, {{3, true}, {0, true}}, {{3, true}, {0, true}}},
  };
  return orderings;
}

int PagesOf(size_t rows) { return static_cast<int>((rows + kPageSize - 1) / kPageSize); }

// Page 1, pages on both sides of the middle, the last two, and one beyond the last.
std::vector<int> PagesToCheck(int pages) {
  std::set<int> set = {1, 2, pages / 2, pages / 2 + 1, pages - 1, pages, pages + 2};
  std::vector<int> out;
  for (int p : set) {
    if (p >= 1) out.push_back(p);
  }
  return out;
}

// The values of the sort columns of each row: what a page in an order with ties must match.
std::vector<std::string> SortValues(const std::vector<std::string>& rows, const std::vector<SortKey>& keys) {
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    std::vector<std::string> cells = Split(row, "|");
    std::string text;
    for (const SortKey& k : keys) text += cells.at(k.column) + ";";
    out.push_back(text);
  }
  return out;
}

void ExpectPage(const Variant& rows, const std::vector<NewsRow>& expected, const std::vector<SortKey>& keys) {
  std::vector<std::string> got = RowTexts(rows), want = RowTexts(expected);
  if (testing::KeysAreUnique(keys)) {
    EXPECT_EQ(got, want);
  } else {
    EXPECT_EQ(SortValues(got, keys), SortValues(want, keys));
  }
}

struct Table {
  std::string name;  // without the prefix
  std::vector<NewsRow> rows;
};

void SetUpRecord(Lib_Record& db, const Table& table, const Ordering& o, bool only_a, int page) {
  db.Init();
  db.Table = "{pre}" + table.name;
  db.Field = testing::kNewsColumns;
  db.Num = kPageSize;
  db.Current = page;
  db.Order = o.record_order;
  if (only_a) db.Where = "a=1";
}

void SetUpRecord1(Lib_Record1& db, const Table& table, const Ordering& o, bool only_a, int page) {
  db.Init();
  db.Table("{pre}" + table.name);
  db.PrimaryKey("ID");
  db.Fields(testing::kNewsColumns);
  db.PageSize(kPageSize);
  db.Current(page);
  if (only_a) db.AddWhere("a=1");
  for (const auto& [column, direction] : o.entries) db.AddOrder(column, direction);
}

// Fetches pages of a list whose rows follow `keys` and checks each against the slice of `sorted`.
// With ties in the order (no key column among the keys) a page need only match the values of the
// sort columns, but then every page is fetched, to show that the pages together hold each row
// exactly once. `fetch` gives the rows of a page; beyond the last page it must give the last page
// when `clamped`, else no rows.
void CheckPages(const std::vector<NewsRow>& sorted, const std::vector<SortKey>& keys, bool clamped,
                const std::function<Variant(int page)>& fetch) {
  const int pages = PagesOf(sorted.size());
  const bool ties = !testing::KeysAreUnique(keys);
  std::vector<int> to_check = PagesToCheck(pages);
  if (ties) {
    to_check.clear();
    for (int p = 1; p <= pages + 1; ++p) to_check.push_back(p);
  }
  std::multiset<std::string> seen;
  for (int page : to_check) {
    SCOPED_TRACE("page " + std::to_string(page));
    Variant rows = fetch(page);
    if (page > pages && !clamped) {
      EXPECT_TRUE(rows.IsEmpty()) << "beyond the last page";
      continue;
    }
    ExpectPage(rows, testing::Slice(sorted, std::min(page, pages), kPageSize), keys);
    if (page <= pages) {
      for (const std::string& row : RowTexts(rows)) seen.insert(row);
    }
  }
  if (ties) {
    std::vector<std::string> all = RowTexts(sorted);
    EXPECT_EQ(seen, std::multiset<std::string>(all.begin(), all.end())) << "the pages lose or repeat rows";
  }
}

void CheckLibRecord(PagingSite& site, const Table& table, const Ordering& o, bool only_a) {
  SCOPED_TRACE("Lib_Record");
  std::vector<NewsRow> sorted = testing::Sorted(table.rows, only_a, o.record_keys);
  const int pages = PagesOf(sorted.size());
  CheckPages(sorted, o.record_keys, false, [&](int page) {
    Variant rows;
    site.Run([&](Lib& lib) {
      Lib_Record& db = *lib.DB;
      SetUpRecord(db, table, o, only_a, page);
      rows = db.Query();
      EXPECT_EQ(db.RecordCount.ToDouble(), static_cast<double>(sorted.size()));
      EXPECT_EQ(db.PageCount.ToDouble(), pages);
      EXPECT_EQ(db.Length.ToLong(), static_cast<int32_t>(testing::Slice(sorted, page, kPageSize).size()) - 1);
    });
    return rows;
  });
}

// The order Lib_Record1's rows follow: the ordering made unique by the key, except on Access,
// whose statement carries the caller's ordering alone.
const std::vector<SortKey>& Record1Keys(const PagingSite& site, const Ordering& o) {
  return site.dialect() == "access" ? o.caller_keys : o.record1_keys;
}

void CheckLibRecord1(PagingSite& site, const Table& table, const Ordering& o, bool only_a) {
  SCOPED_TRACE("Lib_Record1");
  const std::vector<SortKey> keys = Record1Keys(site, o);
  std::vector<NewsRow> sorted = testing::Sorted(table.rows, only_a, keys);
  const int pages = PagesOf(sorted.size());
  CheckPages(sorted, keys, true, [&](int page) {
    Variant rows;
    site.Run([&](Lib& lib) {
      Lib_Record1& db = *lib.DB1;
      SetUpRecord1(db, table, o, only_a, page);
      rows = db.Query();
      EXPECT_EQ(db.CurrentPage().ToLong(), std::min(page, pages));
      EXPECT_EQ(db.RecordCount().ToDouble(), static_cast<double>(sorted.size()));
    });
    return rows;
  });
}

// A strategy called directly after initSelf, on the pages it serves.
struct Strategy {
  const char* name;
  std::function<Variant(Lib_Record1&, const Ordering&)> fetch;
  std::function<bool(const Ordering&, int page, int pages, size_t rows)> serves;
};

bool BeforeLastOrFull(int page, int pages, size_t rows) {
  return page < pages || rows % kPageSize == 0;
}

const std::vector<Strategy>& SqlServerStrategies() {
  static const std::vector<Strategy> strategies = {
      {"PosPageOneGetRows", [](Lib_Record1& db, const Ordering&) { return db.PosPageOneGetRows(); },
       [](const Ordering&, int page, int, size_t) { return page == 1; }},
      {"NegPageOneGetRows", [](Lib_Record1& db, const Ordering&) { return db.NegPageOneGetRows(); },
       [](const Ordering&, int page, int pages, size_t) { return page == pages; }},
      {"PosPKCutGetRows",
       [](Lib_Record1& db, const Ordering& o) {
         return o.key_only_ascending ? db.PosPKCutGetRows(">", "MAX") : db.PosPKCutGetRows("<", "MIN");
       },
       [](const Ordering& o, int page, int, size_t) {
         return (o.key_only_ascending || o.key_only_descending) && page > 1;
       }},
      {"NegPKCutGetRows",
       [](Lib_Record1& db, const Ordering& o) {
         return o.key_only_ascending ? db.NegPKCutGetRows("<", "MIN") : db.NegPKCutGetRows(">", "MAX");
       },
       [](const Ordering& o, int page, int pages, size_t rows) {
         return (o.key_only_ascending || o.key_only_descending) && page < pages && BeforeLastOrFull(page, pages, rows);
       }},
      {"PosTopNegTopGetRows", [](Lib_Record1& db, const Ordering&) { return db.PosTopNegTopGetRows(); },
       [](const Ordering&, int page, int pages, size_t rows) { return BeforeLastOrFull(page, pages, rows); }},
      {"NegTopPosTopGetRows", [](Lib_Record1& db, const Ordering&) { return db.NegTopPosTopGetRows(); },
       [](const Ordering&, int, int, size_t) { return true; }},
      {"LimitGetRows", [](Lib_Record1& db, const Ordering&) { return db.LimitGetRows(); },
       [](const Ordering&, int, int, size_t) { return true; }},
      {"AbsolutePositionGetRows", [](Lib_Record1& db, const Ordering&) { return db.AbsolutePositionGetRows(); },
       [](const Ordering&, int, int, size_t) { return true; }},
      {"PosTopNotInGetRows", [](Lib_Record1& db, const Ordering&) { return db.PosTopNotInGetRows(); },
       [](const Ordering&, int, int, size_t) { return true; }},
      {"NegTopNotInGetRows", [](Lib_Record1& db, const Ordering&) { return db.NegTopNotInGetRows(); },
       [](const Ordering&, int page, int pages, size_t rows) { return BeforeLastOrFull(page, pages, rows); }},
  };
  return strategies;
}

void CheckStrategiesDirectly(PagingSite& site, const Table& table, const Ordering& o, bool only_a) {
  for (const Strategy& strategy : SqlServerStrategies()) {
    SCOPED_TRACE(strategy.name);
    const bool keyset = std::string(strategy.name) == "AbsolutePositionGetRows";
    const std::vector<SortKey>& keys = keyset ? o.caller_keys : o.record1_keys;
    std::vector<NewsRow> sorted = testing::Sorted(table.rows, only_a, keys);
    const int pages = PagesOf(sorted.size());
    auto fetch = [&](int page) {
      Variant rows;
      site.Run([&](Lib& lib) {
        Lib_Record1& db = *lib.DB1;
        SetUpRecord1(db, table, o, only_a, page);
        db.initSelf();
        rows = strategy.fetch(db, o);
      });
      return rows;
    };
    if (keyset) {
      CheckPages(sorted, keys, true, fetch);
      continue;
    }
    for (int page : PagesToCheck(pages)) {
      if (page > pages || !strategy.serves(o, page, pages, sorted.size())) continue;
      SCOPED_TRACE("page " + std::to_string(page));
      ExpectPage(fetch(page), testing::Slice(sorted, page, kPageSize), keys);
    }
  }
}

template <class Site>
void CheckEveryPage(Site& site, bool strategies_directly) {
  std::vector<Table> tables = {{"news95", testing::NewsRows(95)}, {"news1000", testing::NewsRows(1000)}};
  for (const Table& table : tables) site.CreateTable("cms_" + table.name, table.rows);
  for (const Table& table : tables) {
    for (const Ordering& o : Orderings()) {
      for (bool only_a : {false, true}) {
        SCOPED_TRACE(table.name + ", " + o.name + (only_a ? ", where a=1" : ", no condition"));
        CheckLibRecord(site, table, o, only_a);
        CheckLibRecord1(site, table, o, only_a);
        if (strategies_directly) CheckStrategiesDirectly(site, table, o, only_a);
      }
    }
  }
}

TEST(PagingRowsTest, AccessOnSqlite) {
  testing::SqliteSite site("access");
  CheckEveryPage(site, false);
}

TEST(PagingRowsTest, SqlServerStrategiesOnSqliteThroughTheJetRewrite) {
  testing::SqliteSite site("mssql");
  CheckEveryPage(site, true);
}

TEST(PagingRowsTest, MySqlOnMariaDb) {
  testing::MariaDbSite site;
  VREL_REQUIRE_MARIADB(site);
  CheckEveryPage(site, false);
}

}  // namespace
}  // namespace vrel
