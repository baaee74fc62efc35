// SetAccess, SetTable, DelTable, SetField, DelField, SetIndex, DelIndex.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "vrel/base/error.h"
#include "vrel/frame/host/component_registry.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

// Issues one fixed series of schema calls that the first test replays under Access, SQL Server and
// MySQL, comparing the complete statement lists. One call may send several statements, so adding
// or moving a call here changes all three lists. The other tests cover names without a column, a
// thread that has no database set, and a whole installation and upgrade on a real file. That last
// one runs in order, each step relying on the tables and rows left by the one before.
void SchemaCalls(Lib& lib) {
  lib.SetTable("{pre}news");
  // The part after the dot names the key column. Without it, as in the call above, the column is
  // id.
  lib.SetTable("log.seq");
  lib.DelTable("news");
  // The second argument is the table's owner and shows only on SQL Server, as [web].[news]. The
  // other two dialects send the same drop twice.
  lib.DelTable("news", "web");
  lib.SetField("news.hits", "int");
  // A type that brings its own default is passed on as written, while plain int and integer get
  // DEFAULT 0. The smallint below gets none.
  lib.SetField("news.hits", "Int Default 5");
  lib.SetField("news.n", "integer");
  lib.SetField("news.s", "smallint");
  lib.SetField("news.title", "varchar(100)");
  lib.SetField("news.body", "text");
  // The type is matched without regard to case and gains the dialect's own default date. The true
  // asks for an index, which is sent as a second statement.
  lib.SetField("news.addtime", "DATETIME", true);
  // Sends more than one statement: the index on the column goes first, then the column. SQL Server
  // also looks up and drops the default constraint in between.
  lib.DelField("news.hits");
  lib.SetIndex("news.cid");
  lib.DelIndex("news.cid");
}

TEST(LibSchemaTest, StatementsPerDialect) {
  testing::RecordingServer mssql("sqloledb");
  testing::RecordingServer mysql("mysql odbc", "MSDASQL.1");
  mssql.log.answer = [](const std::string& sql) {
    // DelField asks SQL Server for the name of the column's default constraint. This answer
    // supplies one, and the name returns in the DROP CONSTRAINT statement; an empty result would
    // give it no name to drop.
    if (sql.starts_with("select [name] from [sysobjects]")) {
      return testing::Rows({"name"}, {Variant("DF__news__hits__1A2B")});
    }
    return ResultData{};
  };
  std::vector<std::string> access;
  {
    testing::StatementLog log;
    testing::SiteDatabase site;  // "access" statements go to a real file; only their texts matter here
    site.Run([](Lib& lib) { SchemaCalls(lib); });
    // Copied out before the block ends, since the log goes away with it. The block also keeps the
    // statements of the other two dialects out of this list.
    access = log.given;
  }
  // One page per dialect: a page's shared connection stays with the database it opened.
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->tbPre = "cms_";
    lib.Prm->DB = "mssql://sa:pw@cms";
    SchemaCalls(lib);
  });
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->tbPre = "cms_";
    // The character set is used twice: in SET Names when the connection opens, and as the default
    // charset of each created table.
    lib.Prm->MySQL = "gbk";
    lib.Prm->DB = "mysql://u:p@cms";
    SchemaCalls(lib);
    lib.Prm->MySQL = "";
    EXPECT_FALSE(lib.SetTable("t"));  // no character set: nothing runs
  });

  // 14 calls give 16 statements: SetField with an index and DelField send two each.
  EXPECT_EQ(access, (std::vector<std::string>{
                              "CREATE TABLE `cms_news` (`id` INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)",
                              "CREATE TABLE `log` (`seq` INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)",
                              "DROP TABLE `news`",
                              "DROP TABLE `news`",
                              "ALTER TABLE `news` ADD `hits` int DEFAULT 0",
                              "ALTER TABLE `news` ADD `hits` Int Default 5",
                              "ALTER TABLE `news` ADD `n` integer DEFAULT 0",
                              "ALTER TABLE `news` ADD `s` smallint",
                              "ALTER TABLE `news` ADD `title` varchar(100)",
                              "ALTER TABLE `news` ADD `body` text",
                              "ALTER TABLE `news` ADD `addtime` DateTime Default Now()",
                              "CREATE INDEX `addtime` ON `news` (`addtime`)",
                              "DROP INDEX `hits` ON `news`",
                              "ALTER TABLE `news` Drop `hits`",
                              "CREATE INDEX `cid` ON `news` (`cid`)",
                              "DROP INDEX `cid` ON `news`",
                          }));
  // Text types become their N forms, varchar(100) turning into Nvarchar(100). Index names are
  // built as IX_table_column, and creating and dropping must build them alike, or the existence
  // check would find nothing and the index would stay.
  EXPECT_EQ(mssql.log.sent,
            (std::vector<std::string>{
                "CREATE TABLE [cms_news] ([id] INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)",
                "CREATE TABLE [log] ([seq] INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)",
                "If Exists (Select * From dbo.sysobjects Where id = object_id(N'[dbo].[news]') and "
                "OBJECTPROPERTY(id, N'IsUserTable') = 1) Drop Table [dbo].[news]",
                "If Exists (Select * From dbo.sysobjects Where id = object_id(N'[web].[news]') and "
                "OBJECTPROPERTY(id, N'IsUserTable') = 1) Drop Table [web].[news]",
                "ALTER TABLE [news] ADD [hits] int DEFAULT 0",
                "ALTER TABLE [news] ADD [hits] Int Default 5",
                "ALTER TABLE [news] ADD [n] integer DEFAULT 0",
                "ALTER TABLE [news] ADD [s] smallint",
                "ALTER TABLE [news] ADD [title] Nvarchar(100)",
                "ALTER TABLE [news] ADD [body] Ntext",
                "ALTER TABLE [news] ADD [addtime] DateTime Default GETDATE()",
                "CREATE INDEX [IX_news_addtime] ON [news] ( [addtime] )",
                "IF EXISTS (SELECT [name] FROM [sysindexes] WHERE [name] = 'IX_news_hits') DROP INDEX "
                "[news].[IX_news_hits]",
                "select [name] from [sysobjects] where [parent_obj]=object_id('news') and [name] like '%_hits_%' and "
                "[name] like '%DF%'",
                "ALTER TABLE [news] DROP CONSTRAINT [DF__news__hits__1A2B]",
                "ALTER TABLE [news] DROP COLUMN [hits]",
                "CREATE INDEX [IX_news_cid] ON [news] ( [cid] )",
                "IF EXISTS (SELECT [name] FROM [sysindexes] WHERE [name] = 'IX_news_cid') DROP INDEX "
                "[news].[IX_news_cid]",
            }));
  // The comparison is exact, down to the final semicolon that some statements carry and the
  // trailing space after DROP INDEX.
  EXPECT_EQ(mysql.log.sent,
            (std::vector<std::string>{
                "SET Names 'gbk';",
                "CREATE TABLE `cms_news` (`id` INT NOT NULL AUTO_INCREMENT ,PRIMARY KEY ( `id` ) ) ENGINE=MyISAM "
                "DEFAULT CHARSET=gbk;",
                "CREATE TABLE `log` (`seq` INT NOT NULL AUTO_INCREMENT ,PRIMARY KEY ( `seq` ) ) ENGINE=MyISAM "
                "DEFAULT CHARSET=gbk;",
                "DROP TABLE IF EXISTS `news`;",
                "DROP TABLE IF EXISTS `news`;",
                "ALTER TABLE `news` ADD `hits` int DEFAULT 0;",
                "ALTER TABLE `news` ADD `hits` Int Default 5;",
                "ALTER TABLE `news` ADD `n` integer DEFAULT 0;",
                "ALTER TABLE `news` ADD `s` smallint;",
                "ALTER TABLE `news` ADD `title` varchar(100);",
                "ALTER TABLE `news` ADD `body` text;",
                "ALTER TABLE `news` ADD `addtime` DateTime Default '0000-00-00 00:00:00';",
                "ALTER TABLE `news` ADD INDEX ( `addtime` )",
                "ALTER TABLE `news` DROP INDEX `hits` ",
                "ALTER TABLE `news` DROP `hits`;",
                "ALTER TABLE `news` ADD INDEX ( `cid` )",
                "ALTER TABLE `news` DROP INDEX `cid` ",
            }));
}

TEST(LibSchemaTest, NamesWithoutAColumnAreTheScriptsError) {
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    // A name without a dot gives no column to work on. That raises a script error, unlike a
    // failing statement, which returns false.
    EXPECT_THROW(lib.SetField("news", "int"), ScriptError);
    EXPECT_THROW(lib.DelField("news"), ScriptError);
    EXPECT_THROW(lib.SetIndex("news"), ScriptError);
    EXPECT_THROW(lib.DelIndex("news"), ScriptError);
  });
}

TEST(LibSchemaTest, NothingRunsBeforeTheDatabaseIsSet) {
  // A fresh thread has no DB setting yet.
  std::thread([] {
    testing::StatementLog log;
    testing::RunLibPage(PageRequest{}, [](Lib& lib) {
      EXPECT_TRUE(lib.DatabaseType().IsEmpty());
      EXPECT_FALSE(lib.SetTable("news"));
      EXPECT_FALSE(lib.DelTable("news"));
      EXPECT_FALSE(lib.SetField("news.a", "int", true));
      EXPECT_FALSE(lib.DelField("news.a"));
      EXPECT_FALSE(lib.SetIndex("news.a"));
      EXPECT_FALSE(lib.DelIndex("news.a"));
    });
    // The log must be empty: a false return alone could also mean that a statement was sent and
    // failed.
    EXPECT_TRUE(log.given.empty());
  }).join();
}

// An installation page on a new Access database, run for real.
TEST(LibSchemaTest, InstallsAndUpgradesARealDatabase) {
  testing::TempFolder folder;
  MemoryHost host(folder.path());
  std::string file = folder.File("data/new.mdb");
  // The folder has to exist beforehand because SetAccess does not create it, as the missing/folder
  // call below shows.
  std::filesystem::create_directory(folder.File("data"));
  PageRequest request;
  request.script_name = "/install.asp";
  testing::RunLibPage(host, request, [](Lib& lib) {
    EXPECT_TRUE(lib.SetAccess("data/new.mdb"));
    EXPECT_EQ(lib.Errmsg.Text(), "");
    // An existing database is refused, so running the installation again cannot replace its data.
    EXPECT_FALSE(lib.SetAccess("data/new.mdb"));
    EXPECT_EQ(lib.Errmsg.Text(), "Database already exists.");
    {
      // Makes creating the catalog object fail, and only inside this block. The path is a new one,
      // so the existing-file check cannot be what fails.
      RegistryOverride no_catalog("ADOX.CataLog", nullptr);
      EXPECT_FALSE(lib.SetAccess("data/other.mdb"));
      EXPECT_EQ(lib.Errmsg.Text(), "ActiveX component can't create object");
    }
    EXPECT_FALSE(lib.SetAccess("missing/folder/x.mdb"));
    EXPECT_NE(lib.Errmsg.Text(), "");

    // Set only now: SetAccess takes its path directly and works without a configured database, but
    // the calls from here on need one.
    lib.Prm->DB = "access://data/new.mdb";
    lib.Prm->tbPre = "cms_";
    EXPECT_TRUE(lib.SetTable("{pre}news")) << lib.Errmsg.Text();
    EXPECT_TRUE(lib.SetField("{pre}news.title", "varchar(100)")) << lib.Errmsg.Text();
    EXPECT_TRUE(lib.SetField("{pre}news.hits", "int")) << lib.Errmsg.Text();
    lib.Field("title", "第一条");
    EXPECT_TRUE(lib.Insert("{pre}news"));
    // An upgrade adds a dated, indexed column to a table that has rows already.
    EXPECT_TRUE(lib.SetField("{pre}news.addtime", "datetime", true)) << lib.Errmsg.Text();
    lib.Field("title", "第二条");
    EXPECT_TRUE(lib.Insert("{pre}news"));
    EXPECT_EQ(lib.LastID("{pre}news"), 2);
    // count(addtime) skips nulls. Row 1 was there before the column and stays null, row 2 took the
    // default date, so the count is 1.
    EXPECT_EQ(lib.Count("{pre}news.addtime"), 1);  // the new row got its date, the old one none
    // No insert set hits, so the 0 comes from the DEFAULT 0 that SetField adds to an int column.
    EXPECT_EQ(lib.Queryx("select hits from {pre}news where id=2"), 0);

    EXPECT_TRUE(lib.DelField("{pre}news.addtime")) << lib.Errmsg.Text();  // drops its index first
    EXPECT_FALSE(lib.DelIndex("{pre}news.addtime"));  // gone already: an error on Access
    EXPECT_TRUE(lib.SetTable("{pre}log.seq"));
    EXPECT_TRUE(lib.DelTable("{pre}log"));
    // Dropping a table that is gone fails on Access, whose statement has no IF EXISTS as the MySQL
    // one has.
    EXPECT_FALSE(lib.DelTable("{pre}log"));
  });
  // Both rows keep their titles and hits after the addtime column was added and dropped again.
  EXPECT_EQ(testing::SqliteRows(file, "select id, title, hits from cms_news order by id"), "1|第一条|0;2|第二条|0");
  // Proves that DelField removed the index from the file along with the column.
  EXPECT_EQ(testing::SqliteRows(file, "select count(*) from sqlite_schema where type='index'"), "0");
}

}  // namespace
}  // namespace vrel
