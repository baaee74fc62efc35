// Field, Update and Insert: the statements per dialect, and what the database stores.
#include <gtest/gtest.h>

#include "vrel/data/field_buffer.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

// Feeds names and values to Field, lets Insert or Update turn the buffer into one statement, and
// checks the text sent and the rows stored. The buffer belongs to the thread and is emptied by a
// statement whether it succeeds or fails, so values must be set again before the next one. SQLite
// files show what is stored, while recording servers stand in for SQL Server and MySQL.
TEST(LibFieldsTest, InsertOnAccessWritesNumbersBareAndTheRestQuoted) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, "create table cms_news (id integer primary key, title text, hits int, price text,"
                                 " code int, note text, flag int);");
  testing::StatementLog log;
  site.Run([](Lib& lib) {
    lib.Field("title", "Hello");
    lib.Field("hits", 5);
    lib.Field("price", "9.5");
    lib.Field("code", "007");
    lib.Field("note", Variant::Null());
    EXPECT_TRUE(lib.Insert("{pre}news"));
    EXPECT_TRUE(ThreadFieldBuffer().empty());
  });
  ASSERT_EQ(log.given.size(), 1u);
  EXPECT_EQ(log.given[0],
            "insert into `cms_news` (`title`,`hits`,`price`,`code`,`note`) values ('Hello',5,'9.5',007,'')");
  // The text 007 was written bare, so the int column holds 7. Null was written as an empty
  // literal, which leaves nothing after the last bar.
  EXPECT_EQ(testing::SqliteRows(site.file, "select title, hits, price, code, note from cms_news"), "Hello|5|9.5|7|");
}

TEST(LibFieldsTest, ValueRule) {
  struct Case {
    Variant value;
    const char* written;
  };
  // Digits with an optional minus stay bare, even with spaces around them. A plus, comma, point or
  // exponent brings quotes: the double 1e20 is quoted because its text is 1E+20.
  const Case cases[] = {
      {"+5", "'+5'"}, {"1,000", "'1,000'"}, {"-3", "-3"}, {"12", "12"}, {" 7 ", " 7 "},
      {"4.5", "'4.5'"}, {"abc", "'abc'"}, {"", "''"}, {1e20, "'1E+20'"},
  };
  testing::RecordingServer server("sqloledb");
  testing::RunLibPage(PageRequest{}, [&](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    for (const Case& c : cases) {
      lib.Field("v", c.value);
      lib.Insert("t");
    }
  });
  // Asserted first because the loop pairs sent[i] with cases[i] and would otherwise read past the
  // end.
  ASSERT_EQ(server.log.sent.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(server.log.sent[i], std::string("insert into [t] ([v]) values (") + cases[i].written + ")");
  }
}

TEST(LibFieldsTest, UpdateQuotesPerDialectAndTakesAConnectionInTheWhereSlot) {
  testing::RecordingServer mssql("sqloledb", "SQLOLEDB.1");
  testing::RecordingServer mysql("mysql odbc", "MSDASQL.1");
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    lib.Prm->tbPre = "cms_";
    lib.Field("title", "Hi");
    lib.Field("hits", -3);
    EXPECT_TRUE(lib.Update("{pre}news", "id=3"));

    // A connection in the second position: no where clause, column quotes of the shared dialect.
    auto conn = lib.NewConn("mysql://u:p@other");
    lib.Field("hits", 1);
    lib.Update("news", Variant(conn));
    // With a passed connection the column quotes follow its dialect; the table keeps the shared ones.
    lib.Field("hits", 2);
    lib.Update("news", "id=1", Variant(conn));
    lib.Field("a", "x");
    lib.Field("a", "y");
    // Field appends and does not replace, so a name set twice appears twice, in the order of the
    // calls.
    lib.Insert("news", Variant(conn));

    lib.Update("news", "id=1");  // the buffer is empty: an incomplete statement
  });
  EXPECT_EQ(mssql.log.sent, (std::vector<std::string>{"update [cms_news] set [title]='Hi',[hits]=-3 where id=3",
                                                      "update [news] set  where id=1"}));
  EXPECT_EQ(mysql.log.sent, (std::vector<std::string>{"SET Names 'gbk';", "update [news] set [hits]=1",
                                                      "update [news] set `hits`=2 where id=1",
                                                      "insert into [news] (`a`,`a`) values ('x','y')"}));
}

TEST(LibFieldsTest, AFailedStatementStillEmptiesTheBuffer) {
  testing::SiteDatabase site;
  testing::SqliteExec(site.file, "create table t (id integer primary key, a text);");
  site.Run([](Lib& lib) {
    lib.Field("missing", "x");
    EXPECT_FALSE(lib.Insert("t"));
    EXPECT_TRUE(lib.Errmsg.Text().ends_with("<br />insert into `t` (`missing`) values ('x')")) << lib.Errmsg.Text();
    EXPECT_TRUE(ThreadFieldBuffer().empty());
    // The failed Insert already took the buffered field, so this Update has nothing to set and the
    // database rejects it.
    EXPECT_FALSE(lib.Update("t"));
    EXPECT_TRUE(lib.Errmsg.Text().ends_with("<br />update `t` set ")) << lib.Errmsg.Text();
    // Field adds only the outer quotes and leaves inner ones alone. The caller must double them:
    // 'O''Neil' is stored as O'Neil.
    lib.Field("a", "O''Neil");  // as Getvar hands it over
    EXPECT_TRUE(lib.Insert("t"));
  });
  EXPECT_EQ(testing::SqliteRows(site.file, "select a from t"), "O'Neil");
}

}  // namespace
}  // namespace vrel
