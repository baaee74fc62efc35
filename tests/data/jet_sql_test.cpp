#include "vrel/data/db/jet_sql.h"

#include <gtest/gtest.h>

#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "tests/data/db_fixture.h"
#include "tests/support/script_error.h"

namespace vrel {
namespace {

TEST(JetSqlTest, RewritesTheJetSqlTheLibraryEmits) {
  struct Case {
    const char* jet;
    const char* sqlite;
  };
  const Case cases[] = {
      {"SELECT TOP 5 id FROM t", "SELECT id FROM t LIMIT 5"},
      {"select top 10 * from news where hits>5 order by id desc;",
       "select * from news where hits>5 order by id desc LIMIT 10;"},
      {"SELECT DISTINCT TOP 3 cid FROM news", "SELECT DISTINCT cid FROM news LIMIT 3"},
      {"SELECT DISTINCTROW TOP 3 cid FROM news", "SELECT DISTINCT cid FROM news LIMIT 3"},
      // TOP in sub-selects closes with its own select.
      {"SELECT * FROM [news] WHERE id not in ( select top 20 id from [news]   order by id desc ) and id in "
       "( select top 30 id from [news]   order by id desc )  order by id desc",
       "SELECT * FROM [news] WHERE id not in ( select id from [news]   order by id desc LIMIT 20 ) and id in "
       "( select id from [news]   order by id desc LIMIT 30 )  order by id desc"},
      {"SELECT TOP 10 [id] FROM [news] WHERE id>(SELECT MAX(id) FROM (SELECT TOP 20 id FROM [news] ORDER BY id "
       "ASC) AS derivedtbl_1) ORDER BY id ASC",
       "SELECT [id] FROM [news] WHERE id>(SELECT MAX(id) FROM (SELECT id FROM [news] ORDER BY id ASC LIMIT 20) "
       "AS derivedtbl_1) ORDER BY id ASC LIMIT 10"},
      // Literals, quoted names and comments are never rewritten.
      {"select 'select top 5 x', [top] from t -- top 3", "select 'select top 5 x', [top] from t -- top 3"},
      {"SELECT TOP 5 PERCENT * FROM t", "SELECT TOP 5 PERCENT * FROM t"},
      {"select date, [time] from t where now = 1", "select date, [time] from t where now = 1"},
      {"CREATE TABLE `cms_news` (`id` INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)",
       "CREATE TABLE `cms_news` (`id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT)"},
      {"create table t (id counter primary key, name text)",
       "create table t (id INTEGER primary key AUTOINCREMENT, name text)"},
      {"create table t (id autoincrement, name text)",
       "create table t (id INTEGER PRIMARY KEY AUTOINCREMENT, name text)"},
      {"ALTER TABLE `news` ADD `addtime` DateTime Default Now()",
       "ALTER TABLE `news` ADD `addtime` DateTime Default (datetime('now','localtime'))"},
      // The clock and date literals in the one sortable form of stored dates.
      {"insert into t (d, e, f) values (now(), Date ( ), time())",
       "insert into t (d, e, f) values (datetime('now','localtime'), datetime('now','localtime','start of day'), "
       "('1899-12-30 ' || time('now','localtime')))"},
      {"select * from news where addtime > #2009-9-1# and addtime<#2009/10/1 8:03:09#",
       "select * from news where addtime > '2009-09-01 00:00:00' and addtime<'2009-10-01 08:03:09'"},
      {"select #1/5/2009 8:03 PM#, #13/5/09#, #8:03:09#, '#2009-1-5#'",
       "select '2009-01-05 20:03:00', '2009-05-13 00:00:00', '1899-12-30 08:03:09', '#2009-1-5#'"},
      {"CREATE INDEX `addtime` ON `news` (`addtime`)", "CREATE INDEX \"news.addtime\" ON `news` (`addtime`)"},
      {"create unique index [ix] on [my\"t] ([c])", "create unique index \"my\"\"t.ix\" on [my\"t] ([c])"},
      {"DROP INDEX `addtime` ON `news`", "DROP INDEX \"news.addtime\""},
      {"ALTER TABLE `news` Drop `hits`", "ALTER TABLE `news` Drop COLUMN `hits`"},
      {"ALTER TABLE news DROP COLUMN hits", "ALTER TABLE news DROP COLUMN hits"},
  };
  for (const Case& c : cases) EXPECT_EQ(JetToSqlite(c.jet), c.sqlite) << c.jet;
}

TEST(JetSqlTest, ADateLiteralThatIsNoDateIsRefused) {
  for (const char* sql : {"select * from t where d > #2009-13-1#", "select #tomorrow#"}) {
    EXPECT_EQ(testing::ErrorOf([&] { JetToSqlite(sql); }), db_err::kStatementFailed) << sql;
  }
  EXPECT_EQ(JetToSqlite("select 1 # 2"), "select 1 # 2");  // no closing "#": SQLite refuses it
}

// Statements built for SQL Server's paging, run on SQLite through the rewrite, give the right rows.
TEST(JetSqlTest, NestedTopStatementsReturnTheRightRows) {
  testing::TempFolder folder;
  std::string file = folder.File("site.mdb");
  testing::SqliteExec(file, "");
  Connection conn;
  conn.Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file);
  conn.Execute("CREATE TABLE `news` (`id` INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)");
  conn.Execute("ALTER TABLE `news` ADD `hits` int DEFAULT 0");
  for (int i = 1; i <= 25; ++i) conn.Execute("insert into news (hits) values (" + std::to_string(i % 4) + ")");

  auto ids = [&](const std::string& sql) {
    std::string out;
    auto rs = conn.Execute(sql);
    while (!rs->Eof()) {
      out += (out.empty() ? "" : ",") + rs->Item(size_t{0}).ToString();
      rs->MoveNext();
    }
    return out;
  };
  // Page 3 of 10 by id descending: rows 21 to 30 of the order, ids 5 down to 1 of 25 rows.
  EXPECT_EQ(ids("SELECT id FROM [news] WHERE id not in ( select top 20 id from [news]   order by id desc ) and "
                "id in ( select top 30 id from [news]   order by id desc )  order by id desc"),
            "5,4,3,2,1");
  EXPECT_EQ(ids("SELECT TOP 10 [id] FROM [news] WHERE id>(SELECT MAX(id) FROM (SELECT TOP 20 id FROM [news] ORDER BY "
                "id ASC) AS derivedtbl_1) ORDER BY id ASC"),
            "21,22,23,24,25");
  EXPECT_EQ(ids("SELECT id FROM (SELECT TOP 5 id FROM [news] ORDER BY id DESC) AS derivedtbl_1 ORDER BY id ASC"),
            "21,22,23,24,25");
  EXPECT_EQ(ids("SELECT id FROM [news] WHERE id IN(SELECT TOP 3 id FROM (SELECT TOP 6 id,hits FROM [news] ORDER BY "
                "hits DESC,id ASC) A  ORDER BY hits ASC,id DESC) ORDER BY hits DESC,id ASC"),
            "15,19,23");
}

}  // namespace
}  // namespace vrel
