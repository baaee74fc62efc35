// `vrel import-mdb`: the command built next to this test binary, on the node-adodb file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/data/db_fixture.h"
#include "tests/migration/node_adodb_fixture.h"
#include "tests/support/vrel_command.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;

using Result = testing::CommandResult;

class ImportMdbCommandTest : public testing::NodeAdodbTest {
 protected:
  void SetUp() override {
    VREL_REQUIRE_COMMAND();
    NodeAdodbTest::SetUp();
  }

  Result Run(const std::vector<std::string>& args) {
    return testing::RunVrelCommand(folder_.path(), "import-mdb" + testing::ShellWords(args), folder_.File(".stderr"));
  }

  testing::TempFolder folder_;
};

TEST_F(ImportMdbCommandTest, ImportsWithAProgressLinePerTableAndASummary) {
  std::string out = folder_.File("site.db");
  Result first = Run({mdb_, out});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "vrel import-mdb: " + mdb_ + " -> " + out +
                           "\n"
                           "  Users: 3 rows\n"
                           "imported 1 table, 3 rows into " + out + "\n"
                           "  Users\t3 rows\n");
  EXPECT_EQ(testing::SqliteRows(out, "select UserName from Users where UserId=3"), "张三");

  Result again = Run({mdb_, out});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "vrel import-mdb: '" + out + "' already exists (--force replaces it)\n");
  EXPECT_EQ(Run({"--force", mdb_, out}).status, 0);

  Result usage = Run({mdb_});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: vrel import-mdb [--force] SITE.mdb OUT.db"), std::string::npos) << usage.err;
  EXPECT_EQ(Run({"--replace", mdb_, out}).status, 2);
}

}  // namespace
}  // namespace vrel
