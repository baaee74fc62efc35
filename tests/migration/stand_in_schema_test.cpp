// The stand-in of a Jet table: rows of every Jet type stored as the import stores them and read back
// through the library, the keys and indexes it declares, and the defaults it carries.
#include <gtest/gtest.h>

#include "tests/data/db_fixture.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/migration/stand_in_schema.h"
#include "vrel/migration/stand_in_value.h"

namespace vrel {
namespace {

using testing::TempFolder;

JetColumn Column(std::string name, JetType type, int size = 0) {
  JetColumn column;
  column.name = std::move(name);
  column.type = type;
  column.size = size;
  return column;
}

// `keys` holds column positions in key order, with an optional second member that makes the key
// descending: {{1, true}} is column 1, descending.
JetIndex Index(std::string name, std::vector<JetIndexKey> keys, bool primary = false, bool unique = false) {
  return {std::move(name), std::move(keys), primary, unique};
}

// Creates the stand-in of `table` in `file` and stores `rows` in it as the import does.
void Store(const std::string& file, const JetTable& table, const std::vector<std::vector<JetValue>>& rows) {
  // The order matters: the table has to exist before its indexes, and both before the insert is
  // prepared, since SQLite resolves table and column names while preparing.
  StandInTable stand_in = StandInTableFor(table);
  testing::SqliteExec(file, stand_in.create_table);
  for (const std::string& index : stand_in.create_indexes) testing::SqliteExec(file, index);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, stand_in.insert.c_str(), -1, &insert, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  for (const auto& row : rows) {
    for (size_t i = 0; i < stand_in.columns.size(); ++i) {
      BindStandInValue(insert, static_cast<int>(i + 1), row[stand_in.columns[i]]);
    }
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    // A statement that has been stepped must be reset before new values can be bound. The reset
    // keeps the old bindings, which the next row overwrites one by one.
    sqlite3_reset(insert);
  }
  // Finalized before the close: sqlite3_close refuses with SQLITE_BUSY while a statement is still
  // open.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

TEST(StandInSchemaTest, EveryJetTypeReadsBackThroughTheLibraryAsJetGivesIt) {
  JetTable table;
  table.name = "things";
  table.columns = {Column("id", JetType::LongInteger),     Column("flag", JetType::Boolean),
                   Column("small", JetType::Byte),          Column("count", JetType::Integer),
                   Column("price", JetType::Currency),      Column("ratio", JetType::Single),
                   Column("exact", JetType::Double),        Column("amount", JetType::Decimal),
                   Column("added", JetType::DateTime),      Column("title", JetType::Text, 50),
                   Column("body", JetType::Memo),           Column("guid", JetType::ReplicationId),
                   Column("code", JetType::Binary, 4),      Column("picture", JetType::OleObject)};
  table.columns[0].auto_number = true;
  // Column 7 is "amount". A scale of 4 has room for the four decimals of 12345.6789.
  table.columns[7].precision = 18;
  table.columns[7].scale = 4;
  table.indexes = {Index("PrimaryKey", {{0}}, true, true)};
  // One value per column, in the order of table.columns. The date counts days from 1899-12-30,
  // with the time as a fraction: 0.33552083333 * 86400 is 28989 seconds, or 8:03:09. The byte
  // strings are given their length, since a zero byte would otherwise end them early.
  std::vector<JetValue> full = {int64_t{7},
                                true,
                                int64_t{200},
                                int64_t{-3},
                                JetCurrency{12.3456},
                                1.1,
                                0.1,
                                JetText{"12345.6789"},
                                JetDate{32533.33552083333},  // 1989-01-25 08:03:09
                                JetText{"头条新闻"},
                                JetText{"007"},
                                JetText{"{FB20226A-6DA1-4BFF-B68B-2924243AEF5C}"},
                                JetBytes{std::string("\x01\x00\xff\x7f", 4)},
                                JetBytes{std::string("GIF89a\0\0", 8)}};
  // Starts with Null everywhere and then sets what must differ: the key, the Yes/No value, and the
  // Memo and OLE values that are empty but not Null.
  std::vector<JetValue> empty(full.size(), JetNull{});
  empty[0] = int64_t{8};
  empty[1] = false;
  empty[10] = JetText{""};
  empty[13] = JetBytes{};

  TempFolder folder;
  Store(folder.File("site.db"), table, {full, empty});
  MemoryHost host(folder.path());
  PageRequest request;
  request.script_name = "/index.asp";
  testing::RunLibPage(host, request, [](Lib& lib) {
    lib.Prm->DB = "access:///site.db";
    auto rs = RecordsetOf(lib.Query("select * from things order by id"));
    ASSERT_TRUE(rs) << lib.Errmsg.Text();
    std::vector<std::string> got;
    // Columns 12 and 13 are byte arrays without a text to compare, so they are checked on their
    // own below.
    for (size_t c = 0; c < 12; ++c) got.push_back(rs->Item(c).TypeName() + ":" + rs->Item(c).Text());
    // Widths are not kept: Byte and Integer come back as Long, Single and Decimal as Double.
    // Currency keeps its own type and its four decimals.
    EXPECT_EQ(got, (std::vector<std::string>{"Long:7", "Boolean:True", "Long:200", "Long:-3", "Currency:12.3456",
                                             "Double:1.1", "Double:0.1", "Double:12345.6789",
                                             "Date:1989-1-25 8:03:09", "String:头条新闻", "String:007",
                                             "String:{FB20226A-6DA1-4BFF-B68B-2924243AEF5C}"}));
    const VariantArray& code = rs->Item(size_t{12}).Array();
    ASSERT_EQ(code.Size(), 4u);
    // A byte above 127 shows that the values are read as unsigned: 0xff, not -1.
    EXPECT_EQ(code.At(2).ToByte(), 0xff);
    EXPECT_EQ(rs->Item(size_t{13}).Array().Size(), 8u);

    rs->MoveNext();
    got.clear();
    // The second row is checked by type name over all 14 columns, which is enough to tell Null
    // from an empty value.
    for (size_t c = 0; c < 14; ++c) got.push_back(rs->Item(c).TypeName());
    // Null stays Null, an empty Memo and an empty OLE value stay empty, and Yes/No is never Null.
    EXPECT_EQ(got, (std::vector<std::string>{"Long", "Boolean", "Null", "Null", "Null", "Null", "Null", "Null", "Null",
                                             "Null", "String", "Null", "Null", "Variant()"}));
    EXPECT_EQ(lib.Queryx("select count(*) from things where flag = True"), 1);
    // The first row's 8:03:09 is later than 8:00. The second row's date is Null, and a comparison
    // with Null selects nothing, hence 1.
    EXPECT_EQ(lib.Queryx("select count(*) from things where added > #1989-1-25 8:00#"), 1);
  });
}

TEST(StandInSchemaTest, KeysAndIndexesFollowTheFile) {
  struct Case {
    std::string what;
    std::vector<JetColumn> columns;
    std::vector<JetIndex> indexes;
    std::string create_table;
    std::vector<std::string> create_indexes, omitted, notes;
  };
  JetColumn id = Column("id", JetType::LongInteger);
  id.auto_number = true;
  JetColumn name = Column("name", JetType::Text, 20);
  JetColumn tags = Column("tags", JetType::Complex);
  // The type code has to be set by hand because it is quoted in the omission message of the last
  // case.
  tags.type_code = 18;
  // In the second case the keys {{1}, {0}} give PRIMARY KEY ("name", "id"): key order counts, not
  // column order. Index names carry the table's name, as in "t.name", because SQLite keeps the
  // index names of a database in one namespace, where two tables with an index "name" would clash.
  const std::vector<Case> cases = {
      {"AutoNumber key, unique descending index",
       {id, name},
       {Index("PrimaryKey", {{0}}, true, true), Index("name", {{1, true}}, false, true)},
       R"(CREATE TABLE "t" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "name" VARCHAR(20)))",
       {R"(CREATE UNIQUE INDEX "t.name" ON "t" ("name" DESC))"},
       {},
       {}},
      {"two-column key beside an AutoNumber",
       {id, name},
       {Index("PrimaryKey", {{1}, {0}}, true, true)},
       R"(CREATE TABLE "t" ("id" INTEGER, "name" VARCHAR(20), PRIMARY KEY ("name", "id")))",
       {},
       {},
       {"AutoNumber column id is not the primary key: its numbers are kept, new rows get none"}},
      {"no key: the AutoNumber becomes it",
       {name, id},
       {},
       R"(CREATE TABLE "t" ("name" VARCHAR(20), "id" INTEGER PRIMARY KEY AUTOINCREMENT))",
       {},
       {},
       {"AutoNumber column id made the primary key (the table had none)"}},
      {"a multi-valued column and its index are left out",
       {id, tags},
       {Index("PrimaryKey", {{0}}, true, true), Index("tags", {{1}})},
       R"(CREATE TABLE "t" ("id" INTEGER PRIMARY KEY AUTOINCREMENT))",
       {},
       {"column tags: its type (code 18) has no SQLite counterpart", "index tags: its column tags was not carried over"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JetTable table{"t", c.columns, c.indexes, 0};
    StandInTable stand_in = StandInTableFor(table);
    EXPECT_EQ(stand_in.create_table, c.create_table);
    EXPECT_EQ(stand_in.create_indexes, c.create_indexes);
    EXPECT_EQ(stand_in.omitted, c.omitted);
    EXPECT_EQ(stand_in.notes, c.notes);
    // A new folder per case, since the cases all create a table named "t".
    TempFolder folder;
    testing::SqliteExec(folder.File("t.db"), stand_in.create_table);  // SQLite takes what it declares
  }
}

// Each case turns one Jet default expression into a DEFAULT clause. `ok` with an empty clause
// means that there is nothing to declare, as for Null or no default; `ok` false means that the
// expression could not be carried.
TEST(StandInSchemaTest, DefaultsThatTheStandInCanEvaluateAreCarried) {
  struct Case {
    JetType type;
    std::string jet;
    bool ok;
    std::string clause;
  };
  // A leading "=" makes no difference. Jet's -1 for Yes becomes 1, the form in which Yes/No values
  // are stored. Doubled quotes are undone before the text is quoted again for SQL: "say ""hi"""
  // becomes 'say "hi"'. Function defaults stand in parentheses, which SQLite requires around an
  // expression. A date with month 13 is refused rather than adjusted.
  const std::vector<Case> cases = {
      {JetType::Boolean, "0", true, " DEFAULT 0"},
      {JetType::Boolean, "=Yes", true, " DEFAULT 1"},
      {JetType::Boolean, "-1", true, " DEFAULT 1"},
      {JetType::LongInteger, "=0", true, " DEFAULT 0"},
      {JetType::Double, "-1.5e3", true, " DEFAULT -1.5e3"},
      {JetType::Text, R"("say ""hi""")", true, R"( DEFAULT 'say "hi"')"},
      {JetType::Text, "'it''s'", true, " DEFAULT 'it''s'"},
      {JetType::Text, "Null", true, ""},
      {JetType::Text, "", true, ""},
      {JetType::DateTime, "Now()", true, " DEFAULT (datetime('now','localtime'))"},
      {JetType::DateTime, "=Date( )", true, " DEFAULT (datetime('now','localtime','start of day'))"},
      {JetType::DateTime, "#2009-1-5#", true, " DEFAULT '2009-01-05 00:00:00'"},
      {JetType::DateTime, "#2009-13-45#", false, ""},
      {JetType::DateTime, "Date()+30", false, ""},
      {JetType::Text, "=Format(Now(),\"yyyy\")", false, ""},
      {JetType::Boolean, "IIf(1,2,3)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jet);
    JetColumn column = Column("c", c.type);
    column.default_value = c.jet;
    StandInDefault got = StandInDefaultFor(column);
    EXPECT_EQ(got.ok, c.ok);
    EXPECT_EQ(got.clause, c.clause);
  }
  // The same failure seen from the whole table: the column stays, without a default, and the
  // expression is quoted in `omitted`.
  JetColumn column = Column("made", JetType::DateTime);
  column.default_value = "Date()+30";
  StandInTable stand_in = StandInTableFor({"t", {column}, {}, 0});
  EXPECT_EQ(stand_in.create_table, R"(CREATE TABLE "t" ("made" DATETIME))");
  EXPECT_EQ(stand_in.omitted,
            std::vector<std::string>{"default of column made: Date()+30 is an expression SQLite cannot evaluate"});
}

}  // namespace
}  // namespace vrel
