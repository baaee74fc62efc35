// The ODBC path, on the SQLite ODBC driver; SQL Server's connection string for FreeTDS.
#include "vrel/data/db/odbc_driver.h"

#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/connection_string.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/settings.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

TEST(OdbcDriverTest, RunsStatementsThroughTheDriverManager) {
  testing::TempFolder folder;
  std::string file = folder.File("odbc.db");
  testing::SqliteExec(file, "create table t (id integer primary key, n int, r double, s varchar(20), d timestamp,"
                            " b blob, x int);"
                            "insert into t (n, r, s, d, b) values (42, 2.5, '中文', '2009-10-12 08:05:03', x'00ff');");
  Connection conn;
  conn.Open("Driver={SQLite3};Database=" + file + ";");
  EXPECT_EQ(conn.Provider(), "MSDASQL.1");
  auto rs = conn.Execute("select n, r, s, d, b, x from t");
  EXPECT_EQ(rs->Item("n").Type(), VarType::Long);
  EXPECT_EQ(rs->Item("n").ToLong(), 42);
  EXPECT_EQ(rs->Item("r").ToDouble(), 2.5);
  EXPECT_EQ(rs->Item("s").Str(), "中文");
  EXPECT_EQ(rs->Item("d").Type(), VarType::Date);
  EXPECT_EQ(rs->Item("d").ToString(), "2009-10-12 8:05:03");
  ASSERT_TRUE(rs->Item("b").IsArray());
  EXPECT_EQ(rs->Item("b").Array().At(1).ToLong(), 255);
  EXPECT_TRUE(rs->Item("x").IsNull());
  EXPECT_EQ(conn.Execute("update t set s = '改了'")->State(), 0);
  EXPECT_EQ(testing::SqliteRows(file, "select s from t"), "改了");
  try {
    conn.Execute("selec broken");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), db_err::kStatementFailed);
    EXPECT_NE(e.description().find("syntax error"), std::string::npos) << e.description();
  }
}

TEST(OdbcDriverTest, APassedOdbcConnectionSpeaksTheMySqlDialect) {
  testing::TempFolder folder;
  std::string file = folder.File("odbc.db");
  testing::SqliteExec(file, "create table news (id integer primary key, title text);"
                            "insert into news (title) values ('a'), ('b'), ('c');");
  testing::RunLibPage(PageRequest{}, [&](Lib& lib) {
    auto conn = NewConnectionObject();
    conn->Open("Driver=SQLite3;Database=" + file);
    // Neither Jet nor SQLOLEDB: the dialect of a passed connection is "mysql", and TOP becomes LIMIT.
    Variant rows = RecordsetOf(lib.Query("select top 2 title from news order by id", Variant(conn)))->GetRows();
    EXPECT_EQ(rows.Array().UBound(2), 1);
    lib.Field("title", "d");
    EXPECT_TRUE(lib.Insert("news", Variant(conn))) << lib.Errmsg.Text();
    EXPECT_EQ(lib.Count("news", Variant(conn)), 4);
  });
}

// Many ODBC drivers (SQL Server's without MARS) allow one pending result per connection: a result
// still being read is read into memory before the next statement, and stays whole.
TEST(OdbcDriverTest, CursorsStayWholeWhenOtherStatementsRunBetweenReads) {
  testing::TempFolder folder;
  std::string file = folder.File("odbc.db");
  std::string sql = "create table t (id integer primary key, s varchar(20));";
  for (int i = 1; i <= 30; ++i) sql += "insert into t (s) values ('s" + std::to_string(i) + "');";
  testing::SqliteExec(file, sql);
  auto conn = NewConnectionObject();
  conn->Open("Driver=SQLite3;Database=" + file);
  auto forward = conn->Execute("select id, s from t order by id");
  forward->MoveNext();
  Recordset keyset;
  keyset.Open("select id from t order by id desc", Variant(conn), 1, 1);
  keyset.AbsolutePosition(5);
  EXPECT_EQ(conn->Execute("update t set s = 'x'")->State(), 0);
  conn->Execute("delete from t where id > 10");
  EXPECT_EQ(testing::SqliteRows(file, "select count(*), min(s) from t"), "10|x");
  EXPECT_EQ(forward->Item(1).Str(), "s2");
  EXPECT_EQ(forward->GetRows().Array().UBound(2), 28);
  EXPECT_EQ(keyset.Item(size_t{0}).ToLong(), 26);
  EXPECT_EQ(keyset.RecordCount(), 30);
  keyset.MoveLast();
  EXPECT_EQ(keyset.Item(size_t{0}).ToLong(), 1);
}

TEST(OdbcDriverTest, SqlOleDbStringsBecomeFreeTdsStrings) {
  struct Case {
    const char* given;
    const char* odbc;
  };
  const Case cases[] = {
      {"Provider=Sqloledb;Data Source=(local);Initial Catalog=cms;User ID=sa;Password=p;w;",
       "Driver=FreeTDS;Server={127.0.0.1};Port=1433;Database={cms};UID={sa};PWD={p};TDS_Version=7.3;"
       "ClientCharset=UTF-8;"},
      {"Provider=SQLOLEDB;Data Source=db1,1533;Initial Catalog=x;User ID=u;Password={a;b}",
       "Driver=FreeTDS;Server={db1};Port=1533;Database={x};UID={u};PWD={a;b};TDS_Version=7.3;ClientCharset=UTF-8;"},
      {"Provider=SQLOLEDB;Data Source=(local)\\SQLEXPRESS",
       "Driver=FreeTDS;Server={127.0.0.1\\SQLEXPRESS};Port=1433;Database={};UID={};PWD={};TDS_Version=7.3;"
       "ClientCharset=UTF-8;"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeTdsConnectionString(ConnectionString(c.given)), c.odbc) << c.given;
}

// No SQL Server runs here: the real FreeTDS path meets a closed port, as for a server that is down.
TEST(OdbcDriverTest, AnUnreachableSqlServerEndsThePage) {
  std::string connection_string;
  PageResult r = testing::RunLibPage(PageRequest{}, [&](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    connection_string = ThreadSettings().ConnectionString;
    lib.Query("select 1");
    lib.ECHO("not reached");
  }, testing::EndsEarly());
  EXPECT_EQ(r.body, kCannotConnectMessage);

  // A driver manager without FreeTDS (package tdsodbc) ends the page the same way: the failure must
  // be the driver's own, from the closed port.
  std::string why;
  try {
    Connection conn;
    conn.Open(connection_string);
  } catch (const ScriptError& e) {
    why = e.description();
  }
  EXPECT_TRUE(why.starts_with("[FreeTDS]")) << why;
}

}  // namespace
}  // namespace vrel
