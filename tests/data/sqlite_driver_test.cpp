// The Jet stand-in: SQLite files opened by Jet connection strings.
#include <gtest/gtest.h>

#include <fstream>

#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

// The provider is spelled OLEdb here and OLEDB in some tests below, so both spellings have to find
// the same driver.
std::string JetString(const std::string& path) { return "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + path; }

// Returns the number of the ScriptError that Open raised, or 0 when the open succeeds. The
// description is written only on failure: a caller that reuses one string still holds the previous
// message after a success, so check the number first.
int OpenError(const std::string& connection_string, std::string* description) {
  Connection conn;
  try {
    conn.Open(connection_string);
  } catch (const ScriptError& e) {
    *description = e.description();
    return e.number();
  }
  return 0;
}

TEST(SqliteDriverTest, ValuesComeBackTyped) {
  testing::TempFolder folder;
  std::string file = folder.File("types.mdb");
  // The declared column type decides along with the stored value: d is stored as text yet reads as
  // a Date, f holds the integer 1 yet reads as a Boolean.
  testing::SqliteExec(file,
                      "create table t (i int, big int, r real, s text, n text, d datetime, b blob, f bit, m money);"
                      "insert into t values (42, 5000000000, 2.5, '中文', null, '2009-10-12 08:05:03', x'00ff10', 1,"
                      " 12.3456);");
  Connection conn;
  conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
  EXPECT_EQ(conn.Provider(), "Microsoft.Jet.OLEDB.4.0");
  auto rs = conn.Execute("select * from t");
  EXPECT_EQ(rs->Item("I").Type(), VarType::Long);
  EXPECT_EQ(rs->Item("i").ToLong(), 42);
  // 5000000000 is above 2147483647, the largest 32-bit Long, so the value widens to a Double
  // although the column is declared int.
  EXPECT_EQ(rs->Item("big").Type(), VarType::Double);
  EXPECT_EQ(rs->Item("big").ToDouble(), 5000000000.0);
  EXPECT_EQ(rs->Item("r").Type(), VarType::Double);
  EXPECT_EQ(rs->Item("s").Str(), "中文");
  EXPECT_TRUE(rs->Item("n").IsNull());
  EXPECT_EQ(rs->Item("d").Type(), VarType::Date);
  EXPECT_EQ(rs->Item("d").ToString(), "2009-10-12 8:05:03");
  const Variant& blob = rs->Item("b");
  ASSERT_TRUE(blob.IsArray());
  ASSERT_EQ(blob.Array().Size(), 3u);
  // Bytes are unsigned: x'00ff10' has ff at index 1, which reads as 255 and not -1.
  EXPECT_EQ(blob.Array().At(1).Type(), VarType::Byte);
  EXPECT_EQ(blob.Array().At(1).ToLong(), 255);
  EXPECT_EQ(rs->Item("f").Type(), VarType::Boolean);
  EXPECT_EQ(rs->Item("m").Type(), VarType::Currency);
  EXPECT_EQ(rs->Item("m").ToString(), "12.3456");
}

TEST(SqliteDriverTest, OpenFailuresSayWhy) {
  testing::TempFolder folder;
  std::string description;
  // SQLite by default creates a file that is not there; an open through a Jet string has to fail
  // instead.
  EXPECT_EQ(OpenError(JetString(folder.File("missing.mdb")), &description), db_err::kOpenFailed);
  EXPECT_NE(description.find("Could not find file"), std::string::npos) << description;

  // A real Jet file: its header names the engine at offset 4.
  std::string mdb = folder.File("real.mdb");
  {
    std::ofstream out(mdb, std::ios::binary);
    // The length is given because the literal contains NULs; without it the string would end at
    // the first byte and be empty. 4 bytes, 15 characters and a final NUL make 20. The enclosing
    // block closes the stream, so the bytes are on disk before the open.
    out << std::string("\x00\x01\x00\x00Standard Jet DB\x00", 20) << std::string(2000, '\0');
  }
  EXPECT_EQ(OpenError(JetString(mdb), &description), db_err::kOpenFailed);
  EXPECT_NE(description.find("Microsoft Access (Jet) database"), std::string::npos) << description;

  std::string text = folder.File("notes.mdb");
  // The temporary stream closes at the end of this statement. The text is 29 bytes, shorter than
  // SQLite's 100-byte header.
  std::ofstream(text) << "hello, this is not a database";
  EXPECT_EQ(OpenError(JetString(text), &description), db_err::kOpenFailed);
  EXPECT_NE(description.find("not a database file"), std::string::npos) << description;

  EXPECT_EQ(OpenError("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=q:\\nowhere\\x.mdb", &description),
            db_err::kOpenFailed);
  EXPECT_EQ(OpenError("Provider=Unknown;Data Source=x", &description), db_err::kOpenFailed);
  EXPECT_NE(description.find("No database driver"), std::string::npos) << description;
}

TEST(SqliteDriverTest, WindowsPathsMapThroughTheDrives) {
  testing::TempFolder folder;
  testing::SqliteExec(folder.File("site.mdb"), "create table t (a int); insert into t values (7);");
  // Gives a path such as z:\tmp\site.mdb for /tmp/site.mdb, so the test relies on drive z: mapping
  // to the file system root.
  std::string windows = "z:" + Replace(folder.File("site.mdb"), "/", "\\");
  Connection conn;
  conn.Open(JetString(windows));
  EXPECT_EQ(conn.Execute("select a from t")->Item(size_t{0}).ToLong(), 7);
}

TEST(SqliteDriverTest, OneStatementPerCall) {
  testing::TempFolder folder;
  std::string file = folder.File("site.mdb");
  testing::SqliteExec(file, "create table t (a int); insert into t values (1);");
  Connection conn;
  conn.Open(JetString(file));
  // A closing semicolon and trailing blanks do not count as a second statement.
  EXPECT_NO_THROW(conn.Execute("update t set a = 2;  "));
  try {
    conn.Execute("update t set a = 3; delete from t");
    FAIL() << "a second statement ran";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), db_err::kStatementFailed);
    EXPECT_EQ(e.description(), "Characters found after end of SQL statement.");
  }
  // Still 2: the refusal comes before the first statement runs, so neither the update to 3 nor the
  // delete took effect.
  EXPECT_EQ(testing::SqliteRows(file, "select a from t"), "2");
  try {
    conn.Execute("selec x from nowhere");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), db_err::kStatementFailed);
    EXPECT_NE(e.description().find("syntax error"), std::string::npos) << e.description();
  }
}

// Jet adds a column with DEFAULT Now() to a table that has rows; SQLite only to an empty one.
TEST(SqliteDriverTest, AddsADateColumnWithNowToATableWithRows) {
  testing::TempFolder folder;
  std::string file = folder.File("site.mdb");
  testing::SqliteExec(file, "create table news (id integer primary key, title text); insert into news (title) values ('a');");
  Connection conn;
  conn.Open(JetString(file));
  conn.Execute("ALTER TABLE `news` ADD `addtime` DateTime Default Now()");
  conn.Execute("insert into news (title) values ('b')");
  auto rs = conn.Execute("select title, addtime from news order by id");
  EXPECT_TRUE(rs->Item(1).IsNull());  // the existing row, as Jet leaves it
  rs->MoveNext();
  EXPECT_EQ(rs->Item(1).Type(), VarType::Date);
  // Dates count in days, so 1/1440 allows one minute between the insert and this check. The
  // default has to use the same clock as Now(); one in another time zone would be hours off.
  EXPECT_NEAR(rs->Item(1).ToDouble(), Now(), 1.0 / 1440);
  EXPECT_EQ(testing::SqliteRows(file, "pragma integrity_check"), "ok");
}

TEST(SqliteDriverTest, IndexNamesArePerTable) {
  testing::TempFolder folder;
  std::string file = folder.File("site.mdb");
  testing::SqliteExec(file, "create table a (x int, y int); create table b (x int);");
  Connection conn;
  conn.Open(JetString(file));
  conn.Execute("CREATE INDEX `x` ON `a` (`x`)");
  // SQLite keeps index names unique across the whole database, so the same name on a second table
  // works only because the driver stores it with its table's name in front, as b.x below shows.
  conn.Execute("CREATE INDEX `x` ON `b` (`x`)");
  conn.Execute("DROP INDEX `x` ON `a`");
  EXPECT_EQ(testing::SqliteRows(file, "select name from sqlite_schema where type='index'"), "b.x");
  // SQLite refuses to drop a column that an index still uses, so this succeeds only after the
  // index on a is really gone.
  conn.Execute("ALTER TABLE `a` Drop `x`");
  // The index x on b still exists, and must not be taken for the missing one on a.
  EXPECT_THROW(conn.Execute("DROP INDEX `x` ON `a`"), ScriptError);
}

}  // namespace
}  // namespace vrel
