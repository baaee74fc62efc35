// The database components of Server.CreateObject.
#include "vrel/data/db/db_components.h"

#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host/object_context.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

TEST(DbComponentsTest, PagesCreateThemWithoutALib) {
  testing::TempFolder folder;
  MemoryHost host(folder.path());
  testing::RunPage(host, PageRequest{}, [&] {
    const Server& server = *CurrentObjectContext()->server;
    EXPECT_TRUE(std::dynamic_pointer_cast<Connection>(server.CreateObject("adodb.connection")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Recordset>(server.CreateObject("ADODB.Recordset")));
    ObjectPtr catalog = server.CreateObject("ADOX.CataLog");
    Variant jet[] = {Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.File("new.mdb"))};
    catalog->Invoke("create", CallKind::Method, jet);
    try {
      catalog->Invoke("Create", CallKind::Method, jet);
      FAIL() << "created twice";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), db_err::kDatabaseExists);
    }
    Variant other[] = {Variant("Provider=SQLOLEDB;Data Source=(local)")};
    EXPECT_THROW(catalog->Invoke("Create", CallKind::Method, other), ScriptError);
  });
  // The new file is an SQLite database from the start.
  EXPECT_EQ(testing::SqliteRows(folder.File("new.mdb"), "pragma integrity_check"), "ok");
  Connection conn;
  EXPECT_NO_THROW(conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.File("new.mdb")));
}

}  // namespace
}  // namespace vrel
