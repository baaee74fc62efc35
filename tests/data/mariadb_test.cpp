// The MySQL dialect on a real MariaDB server: the one scripts/test.sh starts on a private socket
// (VREL_TEST_MYSQL_SOCKET). Each test works in a database of its own, so tests may run in parallel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/utf8.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/recordset.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

constexpr const char* kServerConnection = "Driver={MySQL ODBC 3.51 Driver};Server=localhost;User=vrel;Password=vrel;";

class MariaDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* socket = std::getenv("VREL_TEST_MYSQL_SOCKET");
    if (!socket || !*socket) {
      if (std::getenv("VREL_TEST_SUITE")) FAIL() << "scripts/test.sh started no MariaDB server (VREL_TEST_MYSQL_SOCKET)";
      GTEST_SKIP() << "no MariaDB test server: run scripts/test.sh, or start scripts/mariadb-test-server.sh and "
                      "set VREL_TEST_MYSQL_SOCKET to the socket it prints";
    }
    // "Server=localhost" goes through the local socket, which MYSQL_UNIX_PORT names.
    setenv("MYSQL_UNIX_PORT", socket, 1);
    static int counter = 0;
    database_ = "vrel_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Connection server;
    server.Open(kServerConnection);
    server.Execute("CREATE DATABASE " + database_ + " CHARACTER SET utf8mb4");
  }

  void TearDown() override {
    if (database_.empty()) return;
    Connection server;
    server.Open(kServerConnection);
    server.Execute("DROP DATABASE IF EXISTS " + database_);
  }

  PageResult Run(const std::function<void(Lib&)>& page, NameValues form = {},
                 testing::PageEnding ending = testing::RunsToItsEnd()) {
    PageRequest request;
    request.form = std::move(form);
    return testing::RunLibPage(
        host_, request,
        [&](Lib& lib) {
          lib.Prm->MySQL = "gbk";
          lib.Prm->DB = "mysql://vrel:vrel@" + database_;
          lib.Prm->tbPre = "cms_";
          page(lib);
        },
        ending);
  }

  std::string database_;
  MemoryHost host_;
};

// A GBK character whose trail byte is the backslash: the case where a client that escapes with
// the wrong character set corrupts text.
std::string CharacterWithBackslashTrailByte() {
  for (char32_t c = 0x4E00; c < 0x9FA5; ++c) {
    std::string utf8;
    utf8::Append(utf8, c);
    std::string gbk = FromUtf8(utf8, "gbk");
    if (gbk.size() == 2 && gbk[1] == '\\') return utf8;
  }
  return "";
}

TEST_F(MariaDbTest, ChineseTextRoundTripsThroughAGbkConnection) {
  std::string text = "中文标题·—「测试」" + CharacterWithBackslashTrailByte() + "'s end";
  ASSERT_GT(text.size(), 20u);
  std::string stored_hex;
  Run([&](Lib& lib) {
    EXPECT_TRUE(lib.SetTable("{pre}news")) << lib.Errmsg.Text();
    EXPECT_TRUE(lib.SetField("{pre}news.title", "varchar(100)")) << lib.Errmsg.Text();
    lib.Field("title", Replace(text, "'", "''"));
    EXPECT_TRUE(lib.Insert("{pre}news")) << lib.Errmsg.Text();
    auto rs = RecordsetOf(lib.Query("select title, hex(title) from {pre}news"));
    ASSERT_TRUE(rs) << lib.Errmsg.Text();
    EXPECT_EQ(rs->Item(size_t{0}).Str(), text);
    stored_hex = rs->Item(1).Str();
    EXPECT_EQ(RecordsetOf(lib.Query("select @@character_set_client"))->Item(size_t{0}).Str(), "gbk");
    EXPECT_EQ(lib.Count("{pre}news", "title='" + Replace(text, "'", "''") + "'"), 1);
  });
  // The table is GBK: the server holds the text in GBK, not in the bytes of some other set.
  std::string expected_hex;
  for (unsigned char b : FromUtf8(text, "gbk")) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    expected_hex += kHex[b >> 4];
    expected_hex += kHex[b & 15];
  }
  EXPECT_EQ(stored_hex, expected_hex);
}

// Getvar doubles quotes; with NO_BACKSLASH_ESCAPES a backslash cannot undo that.
TEST_F(MariaDbTest, BackslashesInRequestTextCannotEndALiteral) {
  const std::string attack = "x\\' or 1=1 -- ";
  Run(
      [&](Lib& lib) {
        lib.SetTable("{pre}users");
        lib.SetField("{pre}users.name", "varchar(50)");
        lib.Field("name", "admin");
        lib.Insert("{pre}users");
        std::string q = lib.Getvar("q").Text();
        EXPECT_EQ(lib.Count("{pre}users", "name='" + q + "'"), 0);
        lib.Field("name", q);
        EXPECT_TRUE(lib.Insert("{pre}users")) << lib.Errmsg.Text();
        EXPECT_EQ(lib.Count("{pre}users", "name='" + q + "'"), 1);
        auto rs = RecordsetOf(lib.Query("select name from {pre}users where id=2"));
        EXPECT_EQ(rs->Item(size_t{0}).Str(), "x\\' or 1=1 --");
        std::string mode = RecordsetOf(lib.Query("select @@SESSION.sql_mode"))->Item(size_t{0}).Str();
        EXPECT_NE(mode.find("NO_BACKSLASH_ESCAPES"), std::string::npos) << mode;
      },
      {{"q", attack}});
}

TEST_F(MariaDbTest, StatementsOfThePartsRunForReal) {
  testing::StatementLog log;
  Run([&](Lib& lib) {
    EXPECT_TRUE(lib.SetTable("{pre}news"));
    EXPECT_TRUE(lib.SetField("{pre}news.hits", "int"));
    EXPECT_TRUE(lib.SetField("{pre}news.addtime", "datetime", true)) << lib.Errmsg.Text();
    for (int i = 1; i <= 5; ++i) {
      lib.Field("hits", i * 10);
      lib.Insert("{pre}news");
    }
    EXPECT_EQ(lib.LastID("{pre}news"), 5);
    EXPECT_EQ(lib.Count("{pre}news", "hits>20"), 3);
    lib.Field("hits", 99);
    EXPECT_TRUE(lib.Update("{pre}news", "id=1"));
    Variant rows = RecordsetOf(lib.Query("select top 2 id, hits from {pre}news order by hits desc"))->GetRows();
    EXPECT_EQ(rows.Array().UBound(2), 1);
    EXPECT_EQ(rows.Array().At(1, 0).ToLong(), 99);
    EXPECT_EQ(rows.Array().At(0, 1).ToLong(), 5);
    EXPECT_EQ(lib.QueryGetString("id,hits", "{pre}news where id<3 order by id").Str(), "1:99;2:20");
    // The MySQL default of a DATETIME column is the zero date: no date to the page.
    EXPECT_TRUE(RecordsetOf(lib.Query("select addtime from {pre}news"))->Item(size_t{0}).IsNull());
    EXPECT_TRUE(lib.DelField("{pre}news.addtime")) << lib.Errmsg.Text();
    EXPECT_TRUE(lib.DelTable("{pre}news"));
    EXPECT_TRUE(lib.DelTable("{pre}news"));  // dropping what is gone is no error on MySQL
    EXPECT_FALSE(lib.Execute("selec broken"));
    EXPECT_NE(lib.Errmsg.Text().find("SQL syntax"), std::string::npos) << lib.Errmsg.Text();
  });
  ASSERT_FALSE(log.given.empty());
  EXPECT_EQ(log.given[0], "SET Names 'gbk';");
}

TEST_F(MariaDbTest, ValuesComeBackTyped) {
  Connection conn;
  conn.Open(std::string(kServerConnection) + "database=" + database_ + ";");
  conn.Execute("create table t (i int, u bigint unsigned, big bigint, d double, m decimal(10,2), dt datetime,"
               " dd date, b blob, bit1 bit(1), s varchar(10), n int)");
  conn.Execute("insert into t values (-7, 18446744073709551615, 5000000000, 2.5, 12.34, '2009-10-12 08:05:03',"
               " '2009-10-12', x'00ff', b'1', '文字', null)");
  auto rs = conn.Execute("select * from t");
  EXPECT_EQ(rs->Item("i").Type(), VarType::Long);
  EXPECT_EQ(rs->Item("i").ToLong(), -7);
  EXPECT_EQ(rs->Item("u").Type(), VarType::Double);
  EXPECT_EQ(rs->Item("big").ToDouble(), 5000000000.0);
  EXPECT_EQ(rs->Item("d").ToDouble(), 2.5);
  EXPECT_EQ(rs->Item("m").ToDouble(), 12.34);
  EXPECT_EQ(rs->Item("dt").Type(), VarType::Date);
  EXPECT_EQ(rs->Item("dt").ToString(), "2009-10-12 8:05:03");
  EXPECT_EQ(rs->Item("dd").ToString(), "2009-10-12");
  ASSERT_TRUE(rs->Item("b").IsArray());
  EXPECT_EQ(rs->Item("b").Array().At(1).ToLong(), 255);
  EXPECT_EQ(rs->Item("bit1").Type(), VarType::Boolean);
  EXPECT_EQ(rs->Item("s").Str(), "文字");
  EXPECT_TRUE(rs->Item("n").IsNull());
  EXPECT_EQ(conn.Provider(), "MSDASQL.1");
}

// The protocol has one pending result per connection: a result still being read is read into
// memory before the next statement, so cursors stay whole, in the character set they came in.
TEST_F(MariaDbTest, CursorsStayWholeWhenOtherStatementsRunBetweenReads) {
  Connection conn;
  conn.Open(std::string(kServerConnection) + "database=" + database_ + ";");
  conn.Execute("create table t (id int primary key, s varchar(20))");
  std::string insert = "insert into t values ";
  for (int i = 1; i <= 50; ++i) insert += (i > 1 ? ",(" : "(") + std::to_string(i) + ",'文" + std::to_string(i) + "')";
  conn.Execute(insert);
  auto forward = conn.Execute("select id, s from t order by id");
  forward->MoveNext();
  Recordset keyset;
  auto shared = std::make_shared<Connection>();
  shared->Open(std::string(kServerConnection) + "database=" + database_ + ";");
  keyset.Open("select id from t order by id desc", Variant(shared), 1, 1);
  keyset.AbsolutePosition(10);
  auto other = shared->Execute("select count(*) from t");  // the keyset is read before it runs
  EXPECT_EQ(other->Item(size_t{0}).ToLong(), 50);

  conn.Execute("SET NAMES gbk");
  conn.Execute("update t set s = 'x'");
  conn.Execute("delete from t where id > 25");
  EXPECT_EQ(conn.Execute("select count(*) from t")->Item(size_t{0}).ToLong(), 25);
  std::vector<std::string> rest;
  for (; !forward->Eof(); forward->MoveNext()) rest.push_back(forward->Item(1).Str());
  ASSERT_EQ(rest.size(), 49u);
  EXPECT_EQ(rest.front(), "文2");
  EXPECT_EQ(rest.back(), "文50");
  EXPECT_EQ(keyset.RecordCount(), 50);
  EXPECT_EQ(keyset.GetRows(3).Array().At(0, 2).ToLong(), 39);
  // MoveFirst on a forward-only result runs the statement again, and finds the table as it is now.
  forward->MoveFirst();
  EXPECT_EQ(forward->Item(1).Str(), "x");
  EXPECT_EQ(forward->GetRows().Array().UBound(2), 24);
}

TEST_F(MariaDbTest, NewConnSetsItsOwnCharacterSet) {
  Run([&](Lib& lib) {
    auto utf8 = lib.NewConn("mysql://vrel:vrel@" + database_, "utf8mb4");
    EXPECT_TRUE(lib.Execute("create table t (s varchar(20)) character set utf8mb4", Variant(utf8)));
    EXPECT_TRUE(lib.Execute("insert into t values ('汉字😀')", Variant(utf8)));
    EXPECT_EQ(RecordsetOf(lib.Query("select s from t", Variant(utf8)))->Item(size_t{0}).Str(), "汉字😀");
    // The shared connection speaks GBK: the character GBK lacks cannot reach it.
    EXPECT_EQ(RecordsetOf(lib.Query("select s from t"))->Item(size_t{0}).Str(), "汉字?");
    EXPECT_THROW(lib.NewConn("mysql://vrel:wrong@" + database_), ScriptError);
  });
}

}  // namespace
}  // namespace vrel
