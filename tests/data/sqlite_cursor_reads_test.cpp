// What SQLite cursors read: a page of a large table costs a count and one window of rows, a
// forward-only result is stepped as it is read, a statement on the same connection that writes
// does not move an open cursor, another connection's deletes leave holes rather than wrong rows,
// and read locks end with the rows, not with the recordset.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/data/db_fixture.h"
#include "tests/support/script_error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"

namespace vrel {
namespace {

using testing::ErrorOf;
using testing::StatementLog;

// A news table of `rows` rows, ids 1..rows, hits = id % 7.
std::string NewsTable(const std::string& table, int rows) {
  return "create table " + table + " (id integer primary key, title varchar(50), hits int, addtime datetime);"
         "insert into " + table + " (id, title, hits, addtime) with recursive n(i) as (select 1 union all"
         " select i + 1 from n where i < " + std::to_string(rows) + ") select i, 't' || i, i % 7,"
         " '2009-10-12 08:05:03' from n;";
}

std::vector<int64_t> FirstColumn(const Variant& rows) {
  std::vector<int64_t> ids;
  const VariantArray& a = rows.Array();
  for (int32_t r = 0; r <= a.UBound(2); ++r) ids.push_back(a.At(0, r).ToLong());
  return ids;
}

TEST(SqliteCursorReadsTest, APageOfALargeTableCostsACountAndOneWindow) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, NewsTable("cms_news", 20000));
  StatementLog log;
  site.Run([&](Lib& lib) {
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "{pre}news";
    db.Field = "id,title,hits,addtime";
    db.Num = 20;
    db.Current = 37;
    Variant rows = db.Query();
    EXPECT_EQ(db.RecordCount.ToLong(), 20000);
    EXPECT_EQ(db.PageCount.ToLong(), 1000);
    EXPECT_EQ(db.Length.ToLong(), 19);
    EXPECT_EQ(FirstColumn(rows).front(), 20000 - 720);
    EXPECT_EQ(FirstColumn(rows).back(), 20000 - 739);
    EXPECT_EQ(rows.Array().At(3, 0).Type(), VarType::Date);
  });
  const std::string query = "SELECT `id`,`title`,`hits`,`addtime` FROM `cms_news`   order by id desc";
  EXPECT_EQ(log.given, std::vector<std::string>{query});
  // The count leaves out the ordering, which changes no count.
  EXPECT_EQ(log.reads,
            (std::vector<std::string>{"SELECT count(*) FROM (\nSELECT `id`,`title`,`hits`,`addtime` FROM `cms_news`\n)",
                                      "SELECT * FROM (\n" + query + "\n) LIMIT 20 OFFSET 720"}));

  // Lib_Record1 on Access: the TOP statement's keyset, positioned on the page.
  log.reads.clear();
  site.Run([&](Lib& lib) {
    Lib_Record1& db = *lib.DB1;
    db.Table("{pre}news");
    db.PrimaryKey("id");
    db.Fields("id,title");
    db.PageSize(10);
    db.Current(3);
    EXPECT_EQ(FirstColumn(db.Query()), (std::vector<int64_t>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
  });
  const std::string top = "SELECT `id`,`title` FROM `cms_news` LIMIT 30";
  EXPECT_EQ(log.reads, (std::vector<std::string>{"SELECT count(*) FROM (\n" + top + "\n)",
                                                 "SELECT * FROM (\n" + top + "\n) LIMIT 10 OFFSET 20"}));
}

// A recordset opened for a page reads that page with the count, before it is asked for rows;
// it answers as any keyset recordset does, and a page past the end reads no window.
TEST(SqliteCursorReadsTest, ARecordsetOpenedForAPageReadsItWithTheCount) {
  testing::TempFolder folder;
  const std::string file = folder.File("news.mdb");
  testing::SqliteExec(file, NewsTable("news", 100));
  auto conn = NewConnectionObject();
  conn->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file);
  StatementLog log;
  Recordset rs;
  rs.OpenForPage("select id from news order by id", Variant(conn), 41, 20);
  EXPECT_EQ(log.reads, (std::vector<std::string>{"SELECT count(*) FROM (\nselect id from news\n)",
                                                 "SELECT * FROM (\nselect id from news order by id\n) LIMIT 20 OFFSET 40"}));
  EXPECT_EQ(rs.RecordCount(), 100);
  rs.PageSize(20);
  rs.AbsolutePosition(41);
  std::vector<int64_t> expected;
  for (int64_t id = 41; id <= 60; ++id) expected.push_back(id);
  EXPECT_EQ(FirstColumn(rs.GetRows(20)), expected);
  EXPECT_EQ(log.reads.size(), 2u) << "the page came from the window read with the count";
  // The lock of that read ends with its rows: another connection writes at once.
  EXPECT_NO_THROW(testing::SqliteExec(file, "insert into news (id, title) values (1000, 'new')"));
  EXPECT_EQ(rs.Item(size_t{0}).ToLong(), 61);

  log.reads.clear();
  Recordset past;
  past.OpenForPage("select id from news order by id", Variant(conn), 500, 20);
  EXPECT_EQ(log.reads.size(), 1u) << "a count and no window";
  EXPECT_EQ(past.RecordCount(), 101);
}

class SqliteCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SqliteExec(file_, NewsTable("news", 25));
    conn_->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_);
  }

  std::unique_ptr<Recordset> Keyset(const std::string& sql) {
    auto rs = std::make_unique<Recordset>();
    rs->Open(sql, Variant(conn_), 1, 1);
    return rs;
  }

  // The first column of every row from the current one on, by MoveNext.
  static std::vector<int64_t> ReadOn(Recordset& rs) {
    std::vector<int64_t> ids;
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Item(size_t{0}).ToLong());
    return ids;
  }

  testing::TempFolder folder_;
  std::string file_ = folder_.File("site.mdb");
  std::shared_ptr<Connection> conn_ = NewConnectionObject();
};

// A row that fails to compute fails when it is reached, not when the statement opens: rows are
// stepped as they are read.
TEST_F(SqliteCursorTest, ForwardOnlyResultsAreSteppedAsTheyAreRead) {
  auto rs = conn_->Execute("select id, case when id = 5 then abs(-9223372036854775807 - 1) else id end from news"
                           " order by id");
  EXPECT_EQ(FirstColumn(rs->GetRows(4)), (std::vector<int64_t>{1, 2, 3, 4}));
  int error = ErrorOf([&] { rs->Item(size_t{1}); });
  EXPECT_EQ(error, db_err::kStatementFailed);
}

// Statements on the same connection that write, or end the transaction, run while cursors are open
// and unread: the cursors go on with the rows they had, whole and in their order.
TEST_F(SqliteCursorTest, StatementsThatWriteDoNotMoveOpenCursors) {
  struct Case {
    const char* before;  // run before the cursors open
    const char* between;
  } cases[] = {
      {"", "update news set hits = -id"},  // reorders the rows of "order by hits"
      {"", "delete from news where id % 2 = 0"},
      {"", "drop table news"},  // SQLite refuses it while a statement reads the table
      {"begin", "rollback"},    // SQLite aborts the statements still reading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    testing::TempFolder folder;
    std::string file = folder.File("site.mdb");
    testing::SqliteExec(file, NewsTable("news", 25));
    auto conn = NewConnectionObject();
    conn->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file);
    if (*c.before) conn->Execute(c.before);
    const std::string sql = "select id from news order by hits desc, id";
    std::vector<int64_t> all = FirstColumn(conn->Execute(sql)->GetRows());
    auto forward = conn->Execute(sql);
    forward->MoveNext();
    Recordset keyset;
    keyset.Open(sql, Variant(conn), 1, 1);
    keyset.AbsolutePosition(3);
    EXPECT_EQ(keyset.Item(size_t{0}).ToLong(), all[2]);
    StatementLog log;
    conn->Execute(c.between);
    EXPECT_EQ(log.reads.size(), 1u) << "the keyset reads its rows before the statement runs";
    std::vector<int64_t> rest(all.begin() + 1, all.end());
    EXPECT_EQ(ReadOn(*forward), rest);
    EXPECT_EQ(keyset.RecordCount(), 25);
    keyset.MoveFirst();
    EXPECT_EQ(ReadOn(keyset), all);
  }
}

// Another connection deletes rows between the count and the window: the rows past those left read
// as holes, and the count shrinks to the rows there are.
TEST_F(SqliteCursorTest, RowsDeletedElsewhereBetweenWindowsAreHoles) {
  auto rs = Keyset("select id from news order by id");
  EXPECT_EQ(rs->RecordCount(), 25);
  testing::SqliteExec(file_, "delete from news where id > 20");
  rs->AbsolutePosition(19);
  EXPECT_EQ(FirstColumn(rs->GetRows(10)), (std::vector<int64_t>{19, 20}));
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 20);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(21); }), db_err::kBadArgument);
}

// A result read to its last row, and a window read to its end, keep no read lock on the file:
// another connection writes at once (with no time-out to wait in) while the recordsets stay open.
TEST_F(SqliteCursorTest, ReadLocksEndWithTheRowsNotWithTheRecordset) {
  auto forward = conn_->Execute("select id from news where id <= 2");
  EXPECT_EQ(ReadOn(*forward).size(), 2u);
  auto one = conn_->Execute("select id from news where id = 7");
  EXPECT_EQ(one->Item(size_t{0}).ToLong(), 7);  // its only row: the statement is done
  auto keyset = Keyset("select id from news order by id");
  keyset->AbsolutePosition(11);
  EXPECT_EQ(FirstColumn(keyset->GetRows(5)).size(), 5u);
  EXPECT_NO_THROW(testing::SqliteExec(file_, "insert into news (id, title) values (100, 'new')"));
  EXPECT_EQ(forward->State(), 1);
  EXPECT_EQ(keyset->Item(size_t{0}).ToLong(), 16);
}

// A page that reads rows on one connection and writes the same file on another (as NewConn allows)
// waits on nobody but itself: the write must not sit out the lock time-out and fail, so the
// thread's open cursors read their rows into memory when a write of the same thread waits on them.
TEST_F(SqliteCursorTest, AWriteOnAnotherConnectionOfTheThreadDoesNotWaitOnItsCursors) {
  auto forward = conn_->Execute("select id from news order by id");
  EXPECT_EQ(forward->Item(size_t{0}).ToLong(), 1);
  auto keyset = Keyset("select id from news order by id");
  keyset->AbsolutePosition(3);
  EXPECT_EQ(keyset->Item(size_t{0}).ToLong(), 3);
  auto other = NewConnectionObject();
  other->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_);
  auto started = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(other->Execute("update news set hits = 100"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "it waited out the time-out";
  forward->MoveNext();
  EXPECT_EQ(ReadOn(*forward).size(), 24u);
  EXPECT_EQ(ReadOn(*keyset).size(), 23u);
  EXPECT_EQ(other->Execute("select count(*) from news where hits = 100")->Item(size_t{0}).ToLong(), 25);
}

// GetRows page after page, as a walk through every page does it: the window goes on to the end
// after the first page, instead of one window with a larger offset per page.
TEST_F(SqliteCursorTest, AWalkThroughEveryPageCostsOneWindowMore) {
  StatementLog log;
  auto rs = Keyset("select id from news order by id");
  rs->PageSize(4);
  std::vector<int64_t> ids;
  for (int page = 1; page <= rs->PageCount(); ++page) {
    rs->AbsolutePage(page);
    for (int64_t id : FirstColumn(rs->GetRows(4))) ids.push_back(id);
  }
  EXPECT_EQ(ids.size(), 25u);
  EXPECT_EQ(ids.back(), 25);
  EXPECT_EQ(log.reads.size(), 3u);  // the count, page 1, and the rest
  EXPECT_NE(log.reads.back().find("LIMIT 21 OFFSET 4"), std::string::npos) << log.reads.back();
}

// A recordset opened on a connection string of its own, or one whose connection closes, keeps the
// database session for as long as it reads.
TEST_F(SqliteCursorTest, RecordsetsReadOnAfterTheirConnectionCloses) {
  Recordset own;
  own.Open("select id from news order by id", Variant("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_), 1, 1);
  own.AbsolutePosition(20);
  EXPECT_EQ(own.Item(size_t{0}).ToLong(), 20);
  auto forward = conn_->Execute("select id from news order by id");
  auto keyset = Keyset("select id from news order by id desc");
  conn_->Close();
  EXPECT_EQ(ReadOn(*forward).size(), 25u);
  keyset->MoveLast();
  EXPECT_EQ(keyset->Item(size_t{0}).ToLong(), 1);
}

// Queries that can stand in parentheses are read in windows (a count and windows); the others are
// stepped through and kept as they are read. The answers are the same.
TEST_F(SqliteCursorTest, WhichQueriesAreReadInWindows) {
  struct Case {
    const char* sql;
    int32_t rows;
    bool windows;
  } cases[] = {
      {"select id from news order by id limit 30;", 25, true},
      {"select id from news order by id limit 5 offset 3", 5, true},
      {"select id from news order by id -- the last line", 25, true},
      {"with t as (select id from news where hits = 1) select id from t order by id", 4, true},
      {"select a.id, b.id from news a, news b where a.id = b.id", 25, true},
      {"select id from news where title not like '%now%' order by hits, id", 25, true},
      {"select id, random() from news", 25, false},
      {"select id from news where addtime < datetime('now')", 25, false},
      {"pragma table_info(news)", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    StatementLog log;
    auto rs = Keyset(c.sql);
    EXPECT_EQ(rs->RecordCount(), c.rows);
    rs->MoveLast();
    EXPECT_FALSE(rs->Item(size_t{0}).IsNull());
    rs->MoveFirst();
    EXPECT_EQ(FirstColumn(rs->GetRows()).size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(!log.reads.empty(), c.windows);
  }
  // The names are the query's own, also where a window's parentheses would rename a column.
  EXPECT_EQ(Keyset("select a.id, b.id from news a, news b where a.id = b.id")->FieldName(1), "id");
}

}  // namespace
}  // namespace vrel
