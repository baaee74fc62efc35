// `vrel import-mdb`: the command built next to this test binary, on the node-adodb file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/data/db_fixture.h"
#include "tests/migration/node_adodb_fixture.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class ImportMdbCommandTest : public testing::NodeAdodbTest {
 protected:
  void SetUp() override {
    vrel_ = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "vrel";
    if (!fs::exists(vrel_)) GTEST_SKIP() << "the vrel command is not built at " << vrel_;
    NodeAdodbTest::SetUp();
  }

  Result Run(const std::vector<std::string>& args) {
    std::string err_file = folder_.File(".stderr");
    std::string command = Quote(vrel_.string()) + " import-mdb";
    for (const std::string& arg : args) command += " " + Quote(arg);
    FILE* pipe = popen((command + " 2>" + Quote(err_file)).c_str(), "r");
    Result result;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(err_file).rdbuf();
    result.err = err.str();
    return result;
  }

  fs::path vrel_;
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
