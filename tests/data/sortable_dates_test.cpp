// Dates on the SQLite stand-in for Access: whatever text form a statement writes a date in, the file
// holds "yyyy-mm-dd hh:nn:ss", so that ordering and comparisons give Jet's answers.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "vrel/base/date_value.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/db/sortable_date_literals.h"
#include "vrel/data/db/sqlite_table_columns.h"
#include "tests/data/db_fixture.h"
#include "tests/support/script_error.h"

namespace vrel {
namespace {

std::string JetString(const std::string& path) { return "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + path; }

// The first column of every row, joined by ",".
std::string FirstColumn(const std::shared_ptr<Recordset>& rs) {
  std::string out;
  for (; rs && !rs->Eof(); rs->MoveNext()) out += (out.empty() ? "" : ",") + rs->Item(size_t{0}).ToString();
  return out;
}

TEST(SortableDatesTest, DateLiteralsThatReachADateColumnAreRewritten) {
  testing::TempFolder folder;
  std::string file = folder.File("site.mdb");
  testing::SqliteExec(file,
                      "create table news (id integer primary key, title text, addtime DateTime, hits int);"
                      "create table class (id integer primary key, name text, addtime varchar(20));");
  struct Case {
    const char* given;
    const char* sent;
  };
  const Case cases[] = {
      // By position in the column list, or in the table without one; several rows.
      {"insert into news (title, addtime) values ('2009-1-5', '2009-1-5 8:03:09')",
       "insert into news (title, addtime) values ('2009-1-5', '2009-01-05 08:03:09')"},
      {"insert into news values (1, 'x', '2009-10-1', 5), (2, 'y', '2009/9/30 23:59:59', 6)",
       "insert into news values (1, 'x', '2009-10-01 00:00:00', 5), (2, 'y', '2009-09-30 23:59:59', 6)"},
      {"insert into news (title, addtime) values (upper('a'), '8:03')",
       "insert into news (title, addtime) values (upper('a'), '1899-12-30 08:03:00')"},
      {"update news set addtime='2009-9-1', title='2009-9-1' where id=1",
       "update news set addtime='2009-09-01 00:00:00', title='2009-9-1' where id=1"},
      // Comparisons either way round, qualified by alias, in sub-selects, BETWEEN.
      {"select * from news n where n.addtime >= '2009-9-1' and '2009-10-1' > n.addtime and title = '2009-9-1'",
       "select * from news n where n.addtime >= '2009-09-01 00:00:00' and '2009-10-01 00:00:00' > n.addtime and "
       "title = '2009-9-1'"},
      {"select id from news where id in (select id from news where addtime<>'2009-9-1')",
       "select id from news where id in (select id from news where addtime<>'2009-09-01 00:00:00')"},
      {"select * from news where addtime not between '2009-9-1' and '2009-9-30 23:59:59'",
       "select * from news where addtime not between '2009-09-01 00:00:00' and '2009-09-30 23:59:59'"},
      {"select * from news n inner join class c on c.id = n.id where n.addtime > '2009-9-1'",
       "select * from news n inner join class c on c.id = n.id where n.addtime > '2009-09-01 00:00:00'"},
      // Left alone: a name one of the tables holds as text, text columns, LIKE, expressions, no date.
      {"select * from news, class where addtime > '2009-9-1'", nullptr},
      {"update class set addtime = '2009-9-1'", nullptr},
      {"select * from news where addtime like '2009-9%' or addtime > 'soon' or addtime = 'it''s'", nullptr},
      {"select * from news where addtime > '2009-9-1' || '' or addtime = substr('2009-9-1', 1)", nullptr},
      {"select * from nowhere where addtime > '2009-9-1'", nullptr},
      {"select * from news where addtime > '2009-09-01 00:00:00'", nullptr},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  {
    SqliteTableColumns columns(db);
    for (const Case& c : cases) {
      EXPECT_EQ(MakeDateLiteralsSortable(c.given, columns), c.sent ? c.sent : c.given) << c.given;
    }
  }
  sqlite3_close(db);
}

// A news table whose dates are written in mixed forms across September and October 2009.
class NewsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SqliteExec(file_, "");
    conn_.Open(JetString(file_));
    conn_.Execute("CREATE TABLE news (id INT IDENTITY (1, 1) NOT NULL PRIMARY KEY, title varchar(50), "
                  "addtime DateTime Default Now())");
    conn_.Execute("insert into news (title, addtime) values ('sep30', '2009-9-30 8:03:09')");
    conn_.Execute("insert into news values (null, 'oct1', '2009-10-1')");
    conn_.Execute("insert into news (title, addtime) values ('sep5', #2009-9-5#), ('oct12', #10/12/2009 9:00 PM#)");
    conn_.Execute("insert into news (title) values ('sep9')");
    conn_.Execute("update news set addtime = '2009/9/9 9:09:09' where title = 'sep9'");
  }

  testing::TempFolder folder_;
  std::string file_ = folder_.File("site.mdb");
  Connection conn_;
};

TEST_F(NewsTable, TheFileHoldsOneSortableForm) {
  EXPECT_EQ(testing::SqliteRows(file_, "select title, addtime from news order by id"),
            "sep30|2009-09-30 08:03:09;oct1|2009-10-01 00:00:00;sep5|2009-09-05 00:00:00;"
            "oct12|2009-10-12 21:00:00;sep9|2009-09-09 09:09:09");
}

TEST_F(NewsTable, OrdersAndComparesAsJet) {
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news order by addtime desc")), "oct12,oct1,sep30,sep9,sep5");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where addtime > #2009-9-9 9:09:09# order by id")),
            "sep30,oct1,oct12");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where addtime >= '2009-10-1' order by id")),
            "oct1,oct12");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where addtime = #2009-10-1 0:00:00# or "
                                      "addtime between '2009-9-1' and '2009-9-8' order by id")),
            "oct1,sep5");
  EXPECT_EQ(FirstColumn(conn_.Execute("select top 1 addtime from news order by addtime")), "2009-9-5");
}

TEST_F(NewsTable, TheClockWritesTheSameForm) {
  conn_.Execute("insert into news (title) values ('now')");
  conn_.Execute("insert into news (title, addtime) values ('today', Date())");
  conn_.Execute("insert into news (title, addtime) values ('clock', Time())");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where addtime = Date()")), "today");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where addtime >= Date() order by id")), "now,today");
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news order by addtime")), "clock,sep5,sep9,sep30,oct1,oct12,"
                                                                                    "today,now");
  auto rs = conn_.Execute("select addtime from news where title = 'clock'");
  ASSERT_EQ(rs->Item(size_t{0}).Type(), VarType::Date);
  EXPECT_LT(rs->Item(size_t{0}).ToDouble(), 1.0);  // a time of day, on day 0
}

TEST_F(NewsTable, DateDiffCountsBoundariesAsJet) {
  struct Case {
    const char* call;
    long expected;
  };
  const Case cases[] = {
      {"DateDiff('d', #2009-9-30 23:59:59#, #2009-10-1 0:00:01#)", 1},
      {"DateDiff(\"D\", '2009-10-1', '2009-9-30 8:00')", -1},
      {"DateDiff('y', #2009-1-1#, #2009-12-31#)", 364},
      {"DateDiff('yyyy', #2009-12-31 23:59:59#, #2010-1-1#)", 1},
      {"DateDiff('q', #2009-3-31#, #2009-4-1#)", 1},
      {"DateDiff('q', #2009-1-1#, #2009-3-31#)", 0},
      {"DateDiff('m', #2009-9-30#, #2009-10-1#)", 1},
      {"DateDiff('m', #2009-10-31#, #2008-9-1#)", -13},
      {"DateDiff('w', #2009-10-1#, #2009-10-14#)", 1},
      {"DateDiff('w', #2009-10-14#, #2009-10-1#)", -1},
      {"DateDiff('ww', #2009-10-3#, #2009-10-4#)", 1},  // Saturday to Sunday
      {"DateDiff('ww', #2009-10-4#, #2009-10-10#)", 0},
      {"DateDiff('h', #2009-10-1 8:59:59#, #2009-10-1 9:00:00#)", 1},
      {"DateDiff('n', #2009-10-1 23:59:59#, #2009-10-2#)", 1},
      {"DateDiff('s', #2009-10-1#, #2009-10-2#)", 86400},
  };
  for (const Case& c : cases) {
    auto rs = conn_.Execute(std::string("select ") + c.call);
    EXPECT_EQ(rs->Item(size_t{0}).ToString(), std::to_string(c.expected)) << c.call;
  }
  EXPECT_EQ(FirstColumn(conn_.Execute("select title from news where datediff('d', addtime, #2009-10-2#) between 0 "
                                      "and 1 order by id")),
            "oct1");
  EXPECT_EQ(FirstColumn(conn_.Execute("select count(*) from news where DateDiff('d', addtime, Now()) > 0")), "5");
  EXPECT_EQ(testing::ErrorOf([&] { conn_.Execute("select DateDiff('x', addtime, Now()) from news"); }),
            db_err::kStatementFailed);
}

TEST_F(NewsTable, AColumnAddedByAnotherConnectionIsKnownAtOnce) {
  conn_.Execute("select * from news where addtime > '2009-9-1'");  // the table's columns are read now
  testing::SqliteExec(file_, "alter table news add column pubdate datetime");
  conn_.Execute("update news set pubdate = '2009-1-5 8:03' where title = 'oct1'");
  EXPECT_EQ(testing::SqliteRows(file_, "select pubdate from news where title = 'oct1'"), "2009-01-05 08:03:00");
}

TEST(SortableDatesTest, TheSameStatementFollowsTheColumnsOfEachDatabase) {
  testing::TempFolder folder;
  const std::string dates = folder.File("dates.mdb"), texts = folder.File("texts.mdb");
  testing::SqliteExec(dates, "create table t (d DateTime)");
  testing::SqliteExec(texts, "create table t (d text)");
  for (const std::string& file : {dates, texts, dates, texts}) {
    Connection conn;
    conn.Open(JetString(file));
    conn.Execute("insert into t (d) values ('2009-1-5')");
  }
  EXPECT_EQ(testing::SqliteRows(dates, "select d from t"), "2009-01-05 00:00:00;2009-01-05 00:00:00");
  EXPECT_EQ(testing::SqliteRows(texts, "select d from t"), "2009-1-5;2009-1-5");
}

TEST(SortableDatesLibTest, FieldInsertAndUpdateStoreDatesThatSort) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, "create table cms_news (id integer primary key, title text, hits int, addtime datetime)");
  site.Run([](Lib& lib) {
    const struct {
      const char* title;
      Variant addtime;
    } rows[] = {
        {"oct1", Variant::Date(*ParseDateText("2009-10-1 8:00:00"))},
        {"sep30", "2009-9-30 23:59:59"},
        {"oct10", "2009-10-10"},
        {"sep9", "2009-09-09 09:09:09"},
    };
    for (const auto& row : rows) {
      lib.Field("title", row.title);
      lib.Field("hits", 0);
      lib.Field("addtime", row.addtime);
      EXPECT_TRUE(lib.Insert("{pre}news")) << lib.Errmsg.Text();
    }
    lib.Field("addtime", "2009-9-8");
    EXPECT_TRUE(lib.Update("{pre}news", "title='sep9'")) << lib.Errmsg.Text();
    EXPECT_TRUE(lib.Execute("update {pre}news set hits = 1 where addtime < '2009-10-1'")) << lib.Errmsg.Text();

    EXPECT_EQ(FirstColumn(RecordsetOf(lib.Query("select title from {pre}news order by addtime desc"))),
              "oct10,oct1,sep30,sep9");
    EXPECT_EQ(FirstColumn(RecordsetOf(lib.Query("select title from {pre}news where hits = 1 order by id"))),
              "sep30,sep9");
    auto rs = RecordsetOf(lib.Query("select addtime from {pre}news where addtime > #2009-9-30# order by addtime"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Item(size_t{0}).Type(), VarType::Date);
    EXPECT_EQ(FirstColumn(rs), "2009-9-30 23:59:59,2009-10-1 8:00:00,2009-10-10");
  });
  EXPECT_EQ(testing::SqliteRows(site.file, "select addtime from cms_news order by id"),
            "2009-10-01 08:00:00;2009-09-30 23:59:59;2009-10-10 00:00:00;2009-09-08 00:00:00");
}

TEST(SortableDatesLibTest, AnOldFileWithTextDatesStillReadsDates) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, "create table cms_news (id integer primary key, title text, addtime datetime);"
                                 "insert into cms_news values (1, 'old', '2009-9-5 8:03:09'), (2, 'day', '2009-10-1');");
  site.Run([](Lib& lib) {
    EXPECT_TRUE(lib.Execute("insert into {pre}news (id, title, addtime) values (3, 'new', '2009-10-12 9:00')"));
    auto rs = RecordsetOf(lib.Query("select addtime from {pre}news order by id"));
    ASSERT_TRUE(rs);
    for (const char* expected : {"2009-9-5 8:03:09", "2009-10-1", "2009-10-12 9:00:00"}) {
      ASSERT_FALSE(rs->Eof());
      EXPECT_EQ(rs->Item(size_t{0}).Type(), VarType::Date);
      EXPECT_EQ(rs->Item(size_t{0}).ToString(), expected);
      rs->MoveNext();
    }
  });
}

}  // namespace
}  // namespace vrel
