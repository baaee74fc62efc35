// ImportMdb on the real Jet 4 file of node-adodb: what the SQLite file holds, what pages read from it
// through the library, and the failures that must leave no output behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/data/db_fixture.h"
#include "tests/migration/node_adodb_fixture.h"
#include "vrel/base/error.h"
#include "vrel/data/db/recordset.h"
#include "vrel/migration/mdb_import.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;
using testing::SqliteRows;
using testing::TempFolder;

// Imports the fixture's Jet 4 database into SQLite files in a temporary folder and checks the
// result from two sides: schema and stored rows through SqliteRows, and typed values through a
// page that uses Lib. SetUp of the base class puts the path of the cached source in mdb_ before a
// test body runs; Import turns it into a target in folder_ and collects the progress calls in
// progress_. The failure tests compare folder listings and file bytes from before and after a
// call, so that a leftover or an overwritten file shows.
std::string TypeAndText(const Variant& v) { return v.TypeName() + ":" + v.Text(); }

// Reads in binary mode, so that comparisons see the exact bytes. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder, so that a failure can be shown to leave nothing behind.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives its entries in no specified order; without the sort, comparing two
  // listings would depend on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

class MdbImportTest : public testing::NodeAdodbTest {
 protected:
  ImportSummary Import(const std::string& target, bool replace = false) {
    ImportOptions options;
    options.replace = replace;
    // Called back from within ImportMdb with the table's name and row count, so the Users table
    // leaves the entry "Users 3". The lambda holds `this`, which outlives the call.
    options.progress = [this](const ImportedTable& t) { progress_.push_back(t.name + " " + std::to_string(t.rows)); };
    return ImportMdb(mdb_, target, options);
  }

  TempFolder folder_;
  std::vector<std::string> progress_;
};

TEST_F(MdbImportTest, CarriesTheUsersTableWithItsKeyTypesAndChineseText) {
  std::string out = folder_.File("site.db");
  ImportSummary summary = Import(out);
  ASSERT_EQ(summary.tables.size(), 1u);
  EXPECT_EQ(summary.tables[0].name, "Users");
  EXPECT_EQ(summary.tables[0].rows, 3u);
  EXPECT_EQ(progress_, std::vector<std::string>{"Users 3"});
  EXPECT_TRUE(summary.notes.empty());

  // SQLite keeps the text of the CREATE TABLE statement, so this pins the declared type names, the
  // AutoNumber key and the default exactly as the import wrote them.
  EXPECT_EQ(SqliteRows(out, "select sql from sqlite_schema where name='Users'"),
            "CREATE TABLE \"Users\" (\"UserId\" INTEGER PRIMARY KEY AUTOINCREMENT, \"UserName\" VARCHAR(255), "
            "\"UserSex\" VARCHAR(255), \"UserBirthday\" DATETIME, \"UserMarried\" BIT DEFAULT 0)");
  // As stored: the file's AutoNumbers, dates in the sortable form, Yes/No as 1 and 0.
  EXPECT_EQ(SqliteRows(out, "select * from Users order by UserId"),
            "1|Nuintun|Male|1989-01-25 00:00:00|1;"
            "2|Angela|Female|1988-12-18 00:00:00|0;"
            "3|张三|男|1986-12-18 00:00:00|1");
  EXPECT_EQ(Listing(folder_.path()), std::vector<std::string>{"site.db"});
}

TEST_F(MdbImportTest, PagesQueryTheImportedFileThroughTheLibraryAsTheyWouldTheJetFile) {
  Import(folder_.File("site.db"));
  MemoryHost host(folder_.path());
  PageRequest request;
  request.script_name = "/index.asp";
  testing::RunLibPage(host, request, [](Lib& lib) {
    lib.Prm->DB = "access:///site.db";
    auto rs = RecordsetOf(lib.Query("select * from Users where UserName='张三'"));
    ASSERT_TRUE(rs) << lib.Errmsg.Text();
    ASSERT_FALSE(rs->Eof());
    // The type name is checked along with the text, since SQLite itself has no date or Boolean
    // storage: the stored 1 has to come back as True, and the stored midnight as a date without a
    // time.
    EXPECT_EQ(TypeAndText(rs->Item(Variant("UserId"))), "Long:3");
    EXPECT_EQ(TypeAndText(rs->Item(Variant("UserName"))), "String:张三");
    EXPECT_EQ(TypeAndText(rs->Item(Variant("UserSex"))), "String:男");
    EXPECT_EQ(TypeAndText(rs->Item(Variant("UserBirthday"))), "Date:1986-12-18");
    EXPECT_EQ(TypeAndText(rs->Item(Variant("UserMarried"))), "Boolean:True");

    // Jet SQL on the imported dates and Yes/No values.
    auto latest = RecordsetOf(lib.Query("select top 1 UserName from Users order by UserBirthday desc"));
    ASSERT_TRUE(latest && !latest->Eof());
    EXPECT_EQ(latest->Item(size_t{0}).Text(), "Nuintun");
    EXPECT_EQ(lib.Queryx("select count(*) from Users where UserMarried = True"), 2);
    // The rows of 1986-12-18 and of 1988-12-18 at midnight lie before 08:00 on 1988-12-18, the row
    // of 1989 does not: 2.
    EXPECT_EQ(lib.Queryx("select count(*) from Users where UserBirthday < #1988-12-18 08:00#"), 2);

    // The AutoNumber goes on from the file's numbers, and a new row gets the column's default.
    lib.Field("UserName", "李四");
    ASSERT_TRUE(lib.Insert("Users")) << lib.Errmsg.Text();
    EXPECT_EQ(lib.Queryx("select UserId from Users where UserName='李四'"), 4);
    EXPECT_EQ(lib.Queryx("select count(*) from Users where UserName='李四' and UserMarried = False"), 1);
  });
}

TEST_F(MdbImportTest, FailuresLeaveNoOutputBehind) {
  std::string text_file = folder_.File("notes.mdb");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the import opens it.
  std::ofstream(text_file) << "just some text, not a database\n";
  std::string sqlite_file = folder_.File("already.db");
  testing::SqliteExec(sqlite_file, "create table t (a)");
  std::string damaged = folder_.File("damaged.mdb");
  // A Jet 4 page has 4096 bytes, so 5000 bytes keep the header page and cut the second one short.
  // The file is still recognised as a database and fails as damaged, not as something else.
  std::ofstream(damaged, std::ios::binary) << ReadFile(mdb_).substr(0, 5000);
  fs::create_directory(folder_.File("folder.db"));

  struct Case {
    std::string source, target, message;
  };
  const std::vector<Case> cases = {
      {folder_.File("missing.mdb"), folder_.File("out.db"), "No such file or directory"},
      {text_file, folder_.File("out.db"), "is not an Access database"},
      {sqlite_file, folder_.File("out.db"), "is not an Access database"},
      {damaged, folder_.File("out.db"), "is damaged"},
      {mdb_, sqlite_file, "already exists"},
      {mdb_, folder_.File("folder.db"), "is a folder"},
      {mdb_, folder_.File("nowhere/out.db"), "cannot create"},
  };
  // Taken after the inputs are in place, so what the listing gains later comes from an import.
  std::vector<std::string> before = Listing(folder_.path());
  std::string sqlite_bytes = ReadFile(sqlite_file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    try {
      ImportMdb(c.source, c.target, {});
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Compared inside the loop, so that a leftover is reported under the case that made it; four
    // cases share the target out.db.
    EXPECT_EQ(Listing(folder_.path()), before);
  }
  EXPECT_EQ(ReadFile(sqlite_file), sqlite_bytes);
  // `replace` is true here, so it is not the refusal of an existing target that stops this import.
  EXPECT_THROW(ImportMdb(mdb_, mdb_, {true, nullptr}), ImportError);  // never over its own source
  EXPECT_EQ(ReadFile(mdb_).substr(4, 15), "Standard Jet DB");
}

TEST_F(MdbImportTest, ReplacingAnOutputWaitsForASuccessfulImport) {
  std::string out = folder_.File("site.db");
  std::ofstream(out) << "the old file";
  std::string text_file = folder_.File("notes.mdb");
  std::ofstream(text_file) << "not a database";
  // Replacement is allowed, yet the source fails: the old output has to survive with its content.
  EXPECT_THROW(ImportMdb(text_file, out, {true, nullptr}), ImportError);
  EXPECT_EQ(ReadFile(out), "the old file");

  Import(out, true);
  EXPECT_EQ(SqliteRows(out, "select count(*) from Users"), "3");
  // The exact listing also shows that no working file stays beside the replaced output.
  EXPECT_EQ(Listing(folder_.path()), (std::vector<std::string>{"notes.mdb", "site.db"}));
}

TEST_F(MdbImportTest, AnAccessAddressOfTheJetFileSaysHowToImportIt) {
  // A copy inside the host's root, since the page address cannot name the cached file where it
  // lies.
  fs::copy_file(mdb_, folder_.File("site.mdb"));
  MemoryHost host(folder_.path());
  PageRequest request;
  request.script_name = "/index.asp";
  testing::RunLibPage(host, request, [](Lib& lib) {
    try {
      lib.NewConn("access:///site.mdb");
      ADD_FAILURE() << "a Jet file opened";
    } catch (const ScriptError& e) {
      // The advice is matched in two pieces, which leaves the folder printed before site.mdb open.
      EXPECT_NE(e.description().find("vrel import-mdb "), std::string::npos) << e.description();
      EXPECT_NE(e.description().find("site.mdb OUT.db"), std::string::npos) << e.description();
    }
  });
}

}  // namespace
}  // namespace vrel
