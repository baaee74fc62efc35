// Count, LastID and MaxID.
#include <gtest/gtest.h>

#include "tests/support/script_error.h"
#include "vrel/base/error.h"
#include "vrel/data/db/db_error.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

using testing::ErrorOf;

// Runs Lib's aggregate calls against a SQLite file behind the Access dialect and checks both the
// numbers and the statements that produced them. The first test inserts seven rows through the
// field buffer, then compares the logged selects as one list, so the list must follow the order of
// the calls exactly. The second shows that a failed select or a too large id reaches the page as a
// script error, not as 0.
TEST(LibAggregatesTest, CountsAndLargestIdsOnARealFile) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, "create table cms_news (id integer primary key, newsid int, cid int);"
                                 "create table log (seq int);");
  testing::StatementLog log;
  site.Run([](Lib& lib) {
    EXPECT_EQ(lib.Count("{pre}news"), 0);
    EXPECT_EQ(lib.LastID("{pre}news"), 0);  // no rows: max() is null
    for (int i = 1; i <= 7; ++i) {
      lib.Field("newsid", i * 10);
      // Odd i gives cid 3, so rows 1, 3, 5 and 7 match the cid=3 count of 4 below.
      lib.Field("cid", i % 2 ? 3 : 4);
      lib.Insert("{pre}news");
    }
    EXPECT_EQ(lib.LastID("{pre}news"), 7);
    EXPECT_EQ(lib.Count("{pre}news.newsid", "cid=3"), 4);
    EXPECT_EQ(lib.MaxID("{pre}news.newsid"), 70);
    EXPECT_EQ(lib.MaxID("log.seq"), 0);
    auto conn = lib.NewConn("access:///site.mdb");
    long before = lib.DataQuerys.ToLong();
    // The connection sits in the slot of the condition, so all 7 rows are counted and DataQuerys
    // stays as it was.
    EXPECT_EQ(lib.Count("{pre}news", Variant(conn)), 7);
    EXPECT_EQ(lib.LastID("{pre}news", Variant(conn)), 7);
    EXPECT_EQ(lib.DataQuerys.ToLong(), before);
  });
  std::vector<std::string> selects;
  for (const std::string& s : log.given) {
    if (s.starts_with("select")) selects.push_back(s);
  }
  EXPECT_EQ(selects, (std::vector<std::string>{
                         "select count(id) from cms_news", "select max(id) from cms_news",
                         "select max(id) from cms_news", "select count(newsid) from cms_news  where cid=3",
                         "select max(newsid) from cms_news", "select max(seq) from log",
                         "select count(id) from cms_news", "select max(id) from cms_news"}));
}

TEST(LibAggregatesTest, FailuresReachTheScript) {
  testing::SiteDatabase site;
  // 3000000000 is above 2147483647, the largest 32-bit signed value, so max(id) cannot be returned
  // as a Long.
  testing::SqliteExec(site.file, "create table big (id int); insert into big values (3000000000);");
  site.Run([](Lib& lib) {
    EXPECT_EQ(ErrorOf([&] { lib.Count("missing"); }), err::kObjectRequired);
    EXPECT_NE(lib.Errmsg.Text().find("<br />select count(id) from missing"), std::string::npos);
    EXPECT_EQ(ErrorOf([&] { lib.LastID("big"); }), err::kOverflow);
  });
}

}  // namespace
}  // namespace vrel
