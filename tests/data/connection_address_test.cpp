// The DB setting: connection addresses to provider connection strings, dialects and quotes.
#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/frame/settings.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

TEST(ConnectionAddressTest, AddressesBecomeConnectionStrings) {
  struct Case {
    const char* script;
    const char* db;
    const char* connection_string;
    const char* dialect;
    const char* quote;
    const char* type;
  };
  const Case cases[] = {
      {"/admin/index.asp", "access://data/site.mdb",
       "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=Z:\\var\\www\\site\\admin\\data\\site.mdb", "access", "`",
       "Access"},
      {"/admin/index.asp", "access:///db/site.mdb",
       "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=Z:\\var\\www\\site\\db\\site.mdb", "access", "`", "Access"},
      {"/index.asp", "access://d:/web/site.mdb", "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=d:/web/site.mdb",
       "access", "`", "Access"},
      {"/index.asp", "ACCESS://d:\\web\\site.mdb", "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=d:\\web\\site.mdb",
       "access", "`", "Access"},
      {"/index.asp", "mysql://root:secret@cms",
       "Driver={MySQL OdbC 3.51 Driver};Server=localhost;database=cms;User=root;Password=secret;", "mysql", "`",
       "MySQL"},
      // The credentials end at the second ":"; the database at the second "@"; the rest at the next "://".
      {"/index.asp", "mysql://u:p:q@db@x://y",
       "Driver={MySQL OdbC 3.51 Driver};Server=localhost;database=db;User=u;Password=p;", "mysql", "`", "MySQL"},
      {"/index.asp", "MSSQL://sa:pw@cms",
       "Provider=Sqloledb;Data Source=(local);Initial Catalog=cms;User ID=sa;Password=pw;", "mssql", "[", "MsSQL"},
      {"/index.asp", "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=x",
       "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=x", "mssql", "[", "MsSQL"},
      {"/index.asp", "Driver={MySQL ODBC 5.1 Driver};Server=db1", "Driver={MySQL ODBC 5.1 Driver};Server=db1", "mysql",
       "`", "MySQL"},
      {"/index.asp", "Driver=SQLite3;Database=/tmp/x.db", "Driver=SQLite3;Database=/tmp/x.db", "access", "`",
       "Access"},
      {"/index.asp", "odbc://whatever", "odbc://whatever", "access", "`", "Access"},
  };
  MemoryHost host("/var/www/site");
  for (const Case& c : cases) {
    PageRequest request;
    request.script_name = c.script;
    testing::RunLibPage(host, request, [&](Lib& lib) {
      lib.Prm->DB = c.db;
      const Settings& s = ThreadSettings();
      EXPECT_EQ(s.ConnectionString, c.connection_string) << c.db;
      EXPECT_EQ(s.Dialect, c.dialect) << c.db;
      EXPECT_EQ(s.QuoteOpen, c.quote) << c.db;
      EXPECT_EQ(s.QuoteClose, std::string(c.quote) == "[" ? "]" : "`") << c.db;
      EXPECT_EQ(lib.DatabaseType().Text(), c.type) << c.db;
    });
  }
}

TEST(ConnectionAddressTest, MySqlAddressGivesAnEmptyCharsetSettingGbk) {
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->MySQL = "";
    lib.Prm->DB = "mysql://u:p@cms";
    EXPECT_EQ(ThreadSettings().MySQL.Text(), "gbk");
    lib.Prm->MySQL = "utf8";
    lib.Prm->DB = "mysql://u:p@cms";
    EXPECT_EQ(ThreadSettings().MySQL.Text(), "utf8");
  });
}

// A page that goes on after the error must not reach the database of an earlier assignment.
TEST(ConnectionAddressTest, CredentialsWithoutColonFailAndClearTheConnection) {
  testing::RunLibPage(PageRequest{}, [](Lib& lib) {
    lib.Prm->DB = "mssql://sa:pw@cms";
    try {
      lib.Prm->DB = "mysql://rootonly@cms";
      FAIL() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kInvalidCall);
    }
    EXPECT_EQ(ThreadSettings().DB.Text(), "mysql://rootonly@cms");
    EXPECT_EQ(ThreadSettings().ConnectionString, "");
    EXPECT_TRUE(lib.DatabaseType().IsEmpty());
    // Without "@" there are no credentials to check.
    lib.Prm->DB = "mysql://cms";
    EXPECT_EQ(ThreadSettings().ConnectionString,
              "Driver={MySQL OdbC 3.51 Driver};Server=localhost;database=;User=;Password=;");
  });
}

TEST(ConnectionAddressTest, AccessPathsStayInsideTheSite) {
  MemoryHost host("/var/www/site");
  testing::RunLibPage(host, PageRequest{}, [](Lib& lib) {
    EXPECT_THROW(lib.Prm->DB = "access://../../etc/site.mdb", ScriptError);
    EXPECT_EQ(ThreadSettings().ConnectionString, "");
  });
}

}  // namespace
}  // namespace vrel
