// Query, Queryx, QueryGetString, Execute and NewConn on real SQLite files; statement texts of the
// other dialects through a recording server.
#include <gtest/gtest.h>

#include "tests/support/script_error.h"
#include "vrel/base/error.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/shared_connection.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

using testing::SiteDatabase;

// Checks how Lib runs statements, from the page's call through the shared or a passed connection
// to the result, the error text and the query counter. The fixture fills a SQLite file that the
// page reads as its Access database, and rows are read back after the page to prove what ran.
// Recording servers show the rewriting for MySQL and SQL Server without a real server. The last
// tests cover how a page ends: when the database cannot be opened, when the character set fails,
// and after Die, Go or Term.
class LibQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SqliteExec(site_.file,
                        "create table cms_news (id integer primary key, title text, hits int);"
                        "insert into cms_news (title, hits) values ('a', 3), ('b', 7), ('c', 9);"
                        "create table cms_class (id integer primary key, name text);"
                        "insert into cms_class (name) values ('News'), ('Sports');");
  }
  SiteDatabase site_;
};

using testing::ErrorOf;

TEST_F(LibQueryTest, StatementsRunOnTheSharedConnectionAndAreCounted) {
  site_.Run([](Lib& lib) {
    Variant rs = lib.Query("select title from {pre}news where hits>5 order by id");
    ASSERT_TRUE(RecordsetOf(rs));
    EXPECT_EQ(RecordsetOf(rs)->Item(size_t{0}).Str(), "b");
    EXPECT_EQ(lib.Errmsg.Text(), "");
    // Adds one to 3, 7 and 9, giving 4, 8 and 10. Row 1 is set to 0 later, hence 0;8;10 at the
    // end.
    EXPECT_TRUE(lib.Execute("update {pre}news set hits=hits+1"));
    EXPECT_EQ(lib.DataQuerys.ToLong(), 2);

    // A failed query gives Empty instead of throwing, and still raises the counter from 2 to 3.
    EXPECT_TRUE(lib.Query("selec x from nowhere").IsEmpty());
    std::string errmsg = lib.Errmsg.Text();
    EXPECT_NE(errmsg.find("syntax error"), std::string::npos) << errmsg;
    EXPECT_TRUE(errmsg.ends_with("<br />selec x from nowhere")) << errmsg;
    EXPECT_EQ(lib.DataQuerys.ToLong(), 3);

    EXPECT_FALSE(lib.Execute("update {pre}nothing set a=1"));
    EXPECT_TRUE(lib.Errmsg.Text().ends_with("<br />update cms_nothing set a=1")) << lib.Errmsg.Text();
    EXPECT_EQ(lib.DataQuerys.ToLong(), 4);
    EXPECT_TRUE(lib.Execute("update {pre}news set hits=0 where id=1"));
    EXPECT_EQ(lib.Errmsg.Text(), "");  // emptied by every statement
  });
  EXPECT_EQ(testing::SqliteRows(site_.file, "select hits from cms_news order by id"), "0;8;10");
}

TEST_F(LibQueryTest, PassedConnectionsRunUncounted) {
  site_.Run([](Lib& lib) {
    std::shared_ptr<Connection> conn = lib.NewConn("access:///site.mdb");
    EXPECT_EQ(lib.Queryx("select count(*) from {pre}news", Variant(conn)), 3);
    EXPECT_TRUE(lib.Execute("delete from {pre}class where id=2", Variant(conn)));
    EXPECT_EQ(lib.DataQuerys.ToLong(), 0);
    EXPECT_FALSE(lib.Execute("delete from nowhere", Variant(conn)));
    EXPECT_TRUE(lib.Errmsg.Text().ends_with("<br />delete from nowhere"));

    conn->Close();
    EXPECT_TRUE(lib.Query("selec broken", Variant(conn)).IsEmpty());
    EXPECT_EQ(lib.Errmsg.Text(), "");  // a closed connection runs nothing and reports nothing
    EXPECT_TRUE(lib.Execute("delete from {pre}news", Variant(conn)));
    EXPECT_EQ(lib.DataQuerys.ToLong(), 0);

    // A text that is no recognised connection form is an invalid call. A well-formed one whose
    // file does not exist fails later, on opening, with a different error.
    EXPECT_EQ(ErrorOf([&] { lib.NewConn("site.mdb"); }), err::kInvalidCall);
    EXPECT_EQ(ErrorOf([&] { lib.NewConn("access:///missing.mdb"); }), db_err::kOpenFailed);
  });
  // All 3 news rows remain because their delete went to the closed connection. One class row is
  // gone because that delete ran before Close.
  EXPECT_EQ(testing::SqliteRows(site_.file, "select count(*) from cms_news; select count(*) from cms_class"), "3;1");
}

TEST_F(LibQueryTest, QueryxReadsOneNumber) {
  // Column r serves both as the key that picks a row and as the value to round, so both numbers
  // end in a half: 2.5 goes down to 2 and 3.5 up to 4.
  testing::SqliteExec(site_.file, "create table v (t text, r real); insert into v values ('', 2.5), (null, 3.5);");
  site_.Run([](Lib& lib) {
    EXPECT_EQ(lib.Queryx("select count(*) from {pre}news"), 3);
    EXPECT_EQ(lib.Queryx("select t from v where r=2.5"), 0);  // empty text
    EXPECT_EQ(lib.Queryx("select r from v where r=2.5"), 2);  // halves to even
    EXPECT_EQ(lib.Queryx("select r from v where r=3.5"), 4);
    // Three failures stay distinct: a null value, a result without rows, and a statement that gave
    // no recordset at all.
    EXPECT_EQ(ErrorOf([&] { lib.Queryx("select t from v where r=3.5"); }), err::kInvalidUseOfNull);
    EXPECT_EQ(ErrorOf([&] { lib.Queryx("select id from {pre}news where id=99"); }), db_err::kNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { lib.Queryx("selec broken"); }), err::kObjectRequired);
  });
}

TEST_F(LibQueryTest, QueryGetStringBuildsAValueList) {
  // The name holds both separators of the list. They are dropped from the value, so a:b;c comes
  // out as abc and cannot split the entry.
  testing::SqliteExec(site_.file, "update cms_class set name='a:b;c' where id=2;");
  site_.Run([](Lib& lib) {
    EXPECT_EQ(lib.QueryGetString("name,id", "{pre}class order by id", "全部:0").Str(), "全部:0;News:1;abc:2");
    EXPECT_EQ(lib.QueryGetString("name,id", "{pre}class order by id").Str(), "News:1;abc:2");
    // With no rows the leading entry stands alone, without a trailing semicolon.
    EXPECT_EQ(lib.QueryGetString("name,id", "{pre}class where id>5", "全部:0").Str(), "全部:0");
    EXPECT_EQ(ErrorOf([&] { lib.QueryGetString("name,id", "{pre}missing"); }), err::kObjectRequired);
  });
}

TEST(LibQueryDialectTest, TopBecomesLimitOnMySqlOnly) {
  testing::RecordingServer mysql("mysql odbc", "MSDASQL.1");
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->MySQL = "";
    lib.Prm->DB = "mysql://user:pw@cms";
    lib.Prm->tbPre = "cms_";
    lib.Query("select top 10 * from {pre}news where hits>5");
    // Two spaces after select keep the statement from being rewritten. It goes out unchanged, as
    // does the next one, where top stands inside a literal.
    lib.Query("select  top 3 * from t");
    lib.Query("select * from t where title like '% top %'");
    EXPECT_EQ(lib.DataQuerys.ToLong(), 3);
  });
  // Four texts for three queries: the character set statement goes out ahead of the first. The
  // assert also guards the indexing below.
  ASSERT_EQ(mysql.log.sent.size(), 4u);
  EXPECT_EQ(mysql.log.sent[0], "SET Names 'gbk';");  // first, and not counted
  EXPECT_EQ(mysql.log.sent[1], "SELECT * from cms_news where hits>5 Limit 0,10;");
  EXPECT_EQ(mysql.log.sent[2], "select  top 3 * from t");
  EXPECT_EQ(mysql.log.sent[3], "select * from t where title like '% top %'");
  // The three queries share one connection, so the server is opened once.
  ASSERT_EQ(mysql.opened.size(), 1u);
  EXPECT_EQ(mysql.opened[0], "Driver={MySQL OdbC 3.51 Driver};Server=localhost;database=cms;User=user;Password=pw;");

  testing::RecordingServer mssql("sqloledb");
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    lib.Query("SELECT TOP 5 id FROM t");
  });
  ASSERT_EQ(mssql.log.sent.size(), 1u);
  EXPECT_EQ(mssql.log.sent[0], "SELECT TOP 5 id FROM t");
}

TEST(LibQueryDialectTest, PassedConnectionsTellTheirDialectByProvider) {
  testing::RecordingServer mysql("mysql odbc", "MSDASQL.1");
  testing::RecordingServer mssql("sqloledb", "SQLOLEDB.1");
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";  // the shared dialect does not decide for a passed connection
    // The second argument names the character set for this connection alone and ends up in its SET
    // Names statement.
    auto my = lib.NewConn("mysql://u:p@other", "utf8");
    lib.Query("select top 2 a from t", Variant(my));
    auto ms = lib.NewConn("mssql://u:p@other");
    lib.Query("select top 2 a from t", Variant(ms));
  });
  EXPECT_EQ(mysql.log.sent, (std::vector<std::string>{"SET Names 'utf8';", "SELECT a from t Limit 0,2;"}));
  EXPECT_EQ(mssql.log.sent, (std::vector<std::string>{"select top 2 a from t"}));
}

TEST(LibQueryFailureTest, AnUnreachableDatabaseEndsThePageWithTheFixedMessage) {
  // Three ways to fail: a file absent from the fresh folder, a server socket that does not exist,
  // and a provider nobody registered.
  const char* unreachable[] = {
      "access:///missing.mdb",
      "Driver={MySQL ODBC 3.51 Driver};Server=localhost;Socket=/nonexistent/mysqld.sock;database=x;User=u;"
      "Password=p;",
      "Provider=Unknown;Data Source=x",
  };
  for (const char* db : unreachable) {
    testing::TempFolder folder;
    MemoryHost host(folder.path());
    std::string errmsg;
    long querys = -1;
    bool went_on = false;
    PageResult r = testing::RunLibPage(host, PageRequest{}, [&](Lib& lib) {
      lib.Prm->DB = db;
      lib.ECHO("before ");
      try {
        lib.Query("select 1");
      } catch (const PageEnd&) {
        errmsg = lib.Errmsg.Text();
        querys = lib.DataQuerys.ToLong();
        throw;
      }
      went_on = true;
    }, testing::EndsEarly());
    EXPECT_FALSE(went_on) << db;
    EXPECT_TRUE(r.ended);
    // Output written before the failure is kept, and the fixed message follows it.
    EXPECT_EQ(r.body, std::string("before ") + kCannotConnectMessage) << db;
    EXPECT_EQ(errmsg, "Operation is not allowed when the object is closed.<br />select 1") << db;
    // The statement is counted although it never reached a database.
    EXPECT_EQ(querys, 1);
  }
}

// A character-set statement that fails leaves the connection unused: the statement that asked for
// the connection must not run.
TEST(LibQueryFailureTest, AFailingSetNamesLeavesTheConnectionClosed) {
  testing::RecordingServer mysql("mysql odbc", "MSDASQL.1");
  mysql.log.answer = [](const std::string& sql) -> ResultData {
    // Throwing from the answer plays a server that refuses the character set. Other statements
    // would get an empty result, so a delete that slipped through would show up in the sent list.
    if (sql.starts_with("SET Names")) throw ScriptError(db_err::kStatementFailed, "Unknown character set: 'klingon'");
    return {};
  };
  PageResult r = testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->MySQL = "klingon";
    lib.Prm->DB = "mysql://u:p@cms";
    lib.Execute("delete from news");
  }, testing::EndsEarly());
  EXPECT_EQ(r.body, kCannotConnectMessage);
  EXPECT_EQ(mysql.log.sent, (std::vector<std::string>{"SET Names 'klingon';"}));
}

TEST_F(LibQueryTest, DieThenExecuteDoesNotRunTheStatement) {
  PageResult r = site_.Run([](Lib& lib) {
    EXPECT_TRUE(lib.Execute("update {pre}news set hits=100 where id=1"));
    lib.Die("stopped");
    // Die leaves the page by throwing PageEnd, so control does not get here and row 1 keeps 100.
    lib.Execute("update {pre}news set hits=200 where id=1");
  }, "/news.asp", testing::EndsEarly());
  EXPECT_EQ(r.body, "stopped");
  EXPECT_EQ(testing::SqliteRows(site_.file, "select hits from cms_news where id=1"), "100");

  // Even a page that swallows the end of the page runs no further statement.
  bool swallowed = false;
  site_.Run([&](Lib& lib) {
    try {
      lib.Die("stopped");
    } catch (const PageEnd&) {
      swallowed = true;
    }
    // This line is reached because the exception was swallowed. The row still reads 100
    // afterwards, so ending the page itself must block statements, not just the unwinding.
    lib.Execute("update {pre}news set hits=300 where id=1");
  }, "/news.asp", testing::EndsEarly());
  EXPECT_TRUE(swallowed);
  EXPECT_EQ(testing::SqliteRows(site_.file, "select hits from cms_news where id=1"), "100");
}

TEST_F(LibQueryTest, TermDieAndGoCloseTheConnection) {
  // Held outside the pages so that the connection outlives them and its state can be read after
  // each one has ended.
  std::shared_ptr<Connection> seen;
  site_.Run([&](Lib& lib) {
    lib.Query("select 1");
    seen = SharedConnection();
    EXPECT_EQ(seen->State(), 1);
    lib.Term();
    EXPECT_EQ(SharedConnection(), nullptr);
    // Term has dropped the shared connection and Query does not make a new one. It returns Empty
    // and reports the missing object in Errmsg.
    EXPECT_TRUE(lib.Query("select 1").IsEmpty());
    EXPECT_TRUE(lib.Errmsg.Text().starts_with("Object required<br />")) << lib.Errmsg.Text();
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->State(), 0);
  site_.Run([&](Lib& lib) {
    // Comparing pointers is sound here: seen still owns the old connection, so a new one cannot
    // have the same address.
    EXPECT_NE(SharedConnection(), seen);  // each Lib renews it
    lib.Query("select 1");
    seen = SharedConnection();
    lib.Go("list.asp");
  }, "/news.asp", testing::EndsEarly());
  EXPECT_EQ(seen->State(), 0);
  site_.Run([&](Lib& lib) {
    // The connection object exists before the first statement but is not open yet, so its state is
    // 0 after Die as well.
    seen = SharedConnection();
    lib.Die();  // no statement ran: nothing to close, the object stays
  }, "/news.asp", testing::EndsEarly());
  EXPECT_EQ(seen->State(), 0);
}

}  // namespace
}  // namespace vrel
