// The ADO answers at the edges of a result, the same from every cursor that reads rows as they are
// asked for: the SQLite window cursor, a SQLite query that must be stepped through (its rows are not
// the same on each run), and a stream through ODBC.
#include <gtest/gtest.h>

#include "tests/data/db_fixture.h"
#include "tests/support/script_error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/recordset.h"

namespace vrel {
namespace {

using testing::ErrorOf;

struct Source {
  const char* name;
  const char* connection;  // before the file's path
  const char* query;       // the 25 rows in id order, a condition appended with " and "
};

const Source kSources[] = {
    {"SqliteWindows", "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=", "select id, title from news where 1=1"},
    {"SqliteStepped", "Provider=Microsoft.Jet.OLEdb.4.0;Data Source=", "select id, title from news where random() <> 0.5"},
    {"Odbc", "Driver=SQLite3;Database=", "select id, title from news where 1=1"},
};

class RecordsetEdgesTest : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    std::string sql = "begin; create table news (id integer primary key, title text);";
    for (int i = 1; i <= 25; ++i) sql += "insert into news (title) values ('t" + std::to_string(i) + "');";
    testing::SqliteExec(file_, sql + "commit;");
    conn_->Open(GetParam().connection + file_);
  }

  std::unique_ptr<Recordset> Open(const std::string& condition = "", int cursor_type = 1) {
    auto rs = std::make_unique<Recordset>();
    std::string sql = GetParam().query + (condition.empty() ? "" : " and " + condition) + " order by id";
    rs->Open(sql, Variant(conn_), cursor_type, 1);
    return rs;
  }

  static int64_t Id(const Recordset& rs) { return rs.Item(size_t{0}).ToLong(); }
  static std::vector<int64_t> Ids(const Variant& rows) {
    std::vector<int64_t> ids;
    const VariantArray& a = rows.Array();
    for (int32_t r = 0; r <= a.UBound(2); ++r) ids.push_back(a.At(0, r).ToLong());
    return ids;
  }

  testing::TempFolder folder_;
  std::string file_ = folder_.File("site.mdb");
  std::shared_ptr<Connection> conn_ = NewConnectionObject();
};

TEST_P(RecordsetEdgesTest, AnEmptyResult) {
  auto rs = Open("id > 100");
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_EQ(rs->PageCount(), 0);
  EXPECT_EQ(rs->AbsolutePosition(), -2);
  EXPECT_EQ(rs->FieldName(1), "title");
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->MoveLast(); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->GetRows(); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->Item(size_t{0}); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(1); }), db_err::kBadArgument);
}

TEST_P(RecordsetEdgesTest, TheLastPartialPageAndPositionsPastTheEnd) {
  auto rs = Open();
  rs->PageSize(10);
  EXPECT_EQ(rs->PageCount(), 3);
  rs->AbsolutePage(3);
  EXPECT_EQ(rs->AbsolutePosition(), 21);
  EXPECT_EQ(Ids(rs->GetRows(10)), (std::vector<int64_t>{21, 22, 23, 24, 25}));
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), -3);
  EXPECT_EQ(rs->AbsolutePage(), -3);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), db_err::kNoCurrentRecord);
  // Positions that are not there are refused, and the position stays where it was.
  rs->AbsolutePosition(25);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(26); }), db_err::kBadArgument);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePage(4); }), db_err::kBadArgument);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePage(0); }), db_err::kBadArgument);
  EXPECT_EQ(Id(*rs), 25);
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
}

TEST_P(RecordsetEdgesTest, MovingBackPastTheStartAndInAgain) {
  auto rs = Open();
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(rs->AbsolutePosition(), -2);
  EXPECT_EQ(ErrorOf([&] { rs->Item(size_t{0}); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), db_err::kNoCurrentRecord);
  rs->MoveNext();
  EXPECT_EQ(Id(*rs), 1);
  // Backwards from the last row, every row once.
  rs->MoveLast();
  std::vector<int64_t> ids;
  while (!rs->Bof()) {
    ids.push_back(Id(*rs));
    rs->MovePrevious();
  }
  ASSERT_EQ(ids.size(), 25u);
  EXPECT_EQ(ids.front(), 25);
  EXPECT_EQ(ids.back(), 1);
  EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
}

TEST_P(RecordsetEdgesTest, GetRowsWithALimitInTheMiddle) {
  auto rs = Open();
  rs->AbsolutePosition(11);
  EXPECT_EQ(Ids(rs->GetRows(3)), (std::vector<int64_t>{11, 12, 13}));
  EXPECT_EQ(Id(*rs), 14);
  EXPECT_EQ(rs->AbsolutePosition(), 14);
  EXPECT_EQ(rs->GetRows(0).Array().UBound(2), -1);
  EXPECT_EQ(ErrorOf([&] { rs->GetRows(-2); }), db_err::kBadArgument);
  Variant rest = rs->GetRows(-1);
  EXPECT_EQ(Ids(rest).size(), 12u);
  EXPECT_EQ(rest.Array().At(1, 11).Str(), "t25");
  EXPECT_TRUE(rs->Eof());
  rs->MoveFirst();
  EXPECT_EQ(Id(*rs), 1);
  EXPECT_EQ(rs->RecordCount(), 25);
}

// Forward-only, as Connection.Execute gives it: the rows behind are let go; MoveFirst runs the
// statement again, as ADO does.
TEST_P(RecordsetEdgesTest, ForwardOnlyReadsOnceAndStartsAgainForMoveFirst) {
  auto rs = Open("", 0);
  EXPECT_EQ(rs->RecordCount(), -1);
  EXPECT_EQ(Ids(rs->GetRows(2)), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(Id(*rs), 3);
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), db_err::kNotSupported);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(1); }), db_err::kNotSupported);
  EXPECT_EQ(Ids(rs->GetRows()).size(), 23u);
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  testing::StatementLog log;
  rs->MoveFirst();
  EXPECT_EQ(Id(*rs), 1);
  EXPECT_EQ(log.reads.size(), 1u);  // the statement, run again
  rs->MoveNext();
  EXPECT_EQ(Id(*rs), 2);
}

INSTANTIATE_TEST_SUITE_P(Cursors, RecordsetEdgesTest, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& info) { return info.param.name; });

}  // namespace
}  // namespace vrel
