// SQLite handles kept from one page to the next on a thread: nothing of one page reaches the next,
// what others wrote in between is seen, and a file made again under the same name is the new file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/data/db_fixture.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/recordset.h"

namespace vrel {
namespace {

class SqliteHandlePoolTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::SqliteExec(file_, "create table news (id integer primary key, title text)"); }

  // One page's connection: opened, used, closed.
  std::shared_ptr<Connection> Page() {
    auto conn = NewConnectionObject();
    conn->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_);
    return conn;
  }
  int64_t Count(const std::string& where = "") {
    auto conn = Page();
    int64_t n = conn->Execute("select count(*) from news" + where)->Item(size_t{0}).ToLong();
    conn->Close();
    return n;
  }

  testing::TempFolder folder_;
  std::string file_ = folder_.File("site.mdb");
};

TEST_F(SqliteHandlePoolTest, WhatOtherConnectionsWroteBetweenPagesIsSeen) {
  EXPECT_EQ(Count(), 0);
  testing::SqliteExec(file_, "insert into news (title) values ('a')");
  EXPECT_EQ(Count(), 1);
  {
    auto conn = Page();
    conn->Execute("insert into news (title) values ('b')");
    conn->Close();
  }
  testing::SqliteExec(file_, "create table other (x int); insert into other values (7)");
  auto conn = Page();
  EXPECT_EQ(conn->Execute("select x from other")->Item(size_t{0}).ToLong(), 7);
  EXPECT_EQ(Count(), 2);
}

TEST_F(SqliteHandlePoolTest, NothingOfOnePageReachesTheNext) {
  {
    auto conn = Page();
    conn->Execute("begin");
    conn->Execute("insert into news (title) values ('never committed')");
    conn->Execute("create temp table scratch (x int)");
    conn->Close();
  }
  EXPECT_EQ(Count(), 0) << "a transaction left open ends with its page";
  auto conn = Page();
  EXPECT_NO_THROW(conn->Execute("create temp table scratch (x int)")) << "the temporary table went with its page";
  conn->Execute("insert into news (title) values ('written')");
  conn->Close();
  EXPECT_EQ(Count(" where title = 'written'"), 1);
}

TEST_F(SqliteHandlePoolTest, AFileMadeAgainUnderTheSameNameIsTheNewFile) {
  testing::SqliteExec(file_, "insert into news (title) values ('old')");
  EXPECT_EQ(Count(), 1);
  std::filesystem::remove(file_);
  testing::SqliteExec(file_, "create table news (id integer primary key, title text);"
                             "insert into news (title) values ('new1'), ('new2'), ('new3')");
  EXPECT_EQ(Count(), 3);
}

// A keyset's count is remembered with its handle while the file stays as it was, and taken again
// after any change: by another connection, by this one, or to the schema.
TEST_F(SqliteHandlePoolTest, AKeysetCountIsTakenAgainOnlyWhenTheFileChanged) {
  testing::SqliteExec(file_, "insert into news (title) values ('a'), ('b'), ('c')");
  testing::StatementLog log;
  auto keyset_count = [&](Connection& conn) {
    Recordset rs;
    rs.Open("select id from news order by id", Variant(std::static_pointer_cast<Connection>(conn.shared_from_this())), 1, 1);
    return rs.RecordCount();
  };
  auto counts_run = [&] {
    size_t n = 0;
    for (const std::string& read : log.reads) n += read.starts_with("SELECT count(*)");
    log.reads.clear();
    return n;
  };
  {
    auto conn = Page();
    EXPECT_EQ(keyset_count(*conn), 3);
    EXPECT_EQ(counts_run(), 1u);
    EXPECT_EQ(keyset_count(*conn), 3);
    EXPECT_EQ(counts_run(), 0u) << "nothing changed";
    conn->Close();
  }
  auto conn = Page();
  EXPECT_EQ(keyset_count(*conn), 3);
  EXPECT_EQ(counts_run(), 0u) << "the next page on the kept handle";
  struct Change {
    const char* what;
    std::function<void()> make;
    int count;
  } changes[] = {
      {"another connection", [&] { testing::SqliteExec(file_, "insert into news (title) values ('d')"); }, 4},
      {"this connection", [&] { conn->Execute("delete from news where title = 'a'"); }, 3},
      {"a transaction rolled back", [&] {
         conn->Execute("begin");
         conn->Execute("delete from news");
         conn->Execute("rollback");
       }, 3},
      {"the schema", [&] {
         conn->Execute("drop table news");
         conn->Execute("create table news (id integer primary key, title text)");
       }, 0},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(keyset_count(*conn), c.count);
    EXPECT_EQ(counts_run(), 1u);
  }
}

// Statements are kept prepared with their handle: the same text on the next page finds the
// columns the table has now, whoever changed them.
TEST_F(SqliteHandlePoolTest, AStatementRunAgainSeesTheColumnsTheTableHasNow) {
  // Both readers: a forward-only result and a keyset read in windows.
  auto columns = [&](Connection& conn, bool keyset_first) {
    Recordset keyset;
    auto open_keyset = [&] {
      keyset.Open("select * from news", Variant(std::static_pointer_cast<Connection>(conn.shared_from_this())), 1, 1);
    };
    if (keyset_first) open_keyset();
    int forward = conn.Execute("select * from news")->FieldCount();
    if (!keyset_first) open_keyset();
    EXPECT_EQ(keyset.FieldCount(), forward);
    return forward;
  };
  for (bool keyset_first : {false, true}) {
    SCOPED_TRACE(keyset_first ? "keyset first" : "forward-only first");
    testing::SqliteExec(file_, "drop table news; create table news (id integer primary key, title text);"
                               "insert into news (title) values ('a')");
    {
      auto conn = Page();
      EXPECT_EQ(columns(*conn, keyset_first), 2);
      conn->Execute("alter table news add column hits int");
      EXPECT_EQ(columns(*conn, keyset_first), 3) << "changed on this connection";
      conn->Close();
    }
    testing::SqliteExec(file_, "alter table news add column addtime datetime");
    auto conn = Page();
    EXPECT_EQ(columns(*conn, keyset_first), 4) << "changed by another connection between pages";
    conn->Close();
  }
}

}  // namespace
}  // namespace vrel
