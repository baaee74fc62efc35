#include "tests/support/script_error.h"
#include "vrel/data/db/recordset.h"

#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_error.h"
#include "tests/data/db_fixture.h"

namespace vrel {
namespace {

using testing::ErrorOf;

class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = folder_.File("site.mdb");
    std::string sql = "begin; create table news (id integer primary key, title text);";
    for (int i = 1; i <= 25; ++i) sql += "insert into news (title) values ('t" + std::to_string(i) + "');";
    testing::SqliteExec(file_, sql + "commit;");
    conn_ = NewConnectionObject();
    conn_->Open("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_);
  }

  testing::TempFolder folder_;
  std::string file_;
  std::shared_ptr<Connection> conn_;
};

TEST_F(RecordsetTest, KeysetPagesAndPositions) {
  Recordset rs;
  rs.Open("select id, title from news order by id", Variant(conn_), 1, 1);
  EXPECT_EQ(rs.RecordCount(), 25);
  rs.PageSize(10);
  EXPECT_EQ(rs.PageCount(), 3);
  rs.AbsolutePosition(21);
  EXPECT_EQ(rs.AbsolutePage(), 3);
  Variant rows = rs.GetRows(10);
  const VariantArray& a = rows.Array();
  EXPECT_EQ(a.Dimensions(), 2);
  EXPECT_EQ(a.UBound(1), 1);  // columns
  EXPECT_EQ(a.UBound(2), 4);  // the five rows left
  EXPECT_EQ(a.At(0, 0).ToLong(), 21);
  EXPECT_EQ(a.At(1, 4).Str(), "t25");
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.AbsolutePosition(), -3);
  EXPECT_EQ(ErrorOf([&] { rs.AbsolutePosition(26); }), db_err::kBadArgument);
  EXPECT_EQ(ErrorOf([&] { rs.PageSize(0); }), db_err::kBadArgument);
  rs.MoveLast();
  rs.MovePrevious();
  EXPECT_EQ(rs.Item(size_t{0}).ToLong(), 24);
  rs.MoveFirst();
  EXPECT_EQ(rs.GetRows(2).Array().UBound(2), 1);
  EXPECT_EQ(rs.Item(size_t{0}).ToLong(), 3);
}

TEST_F(RecordsetTest, ForwardOnlyAsConnectionExecuteGivesIt) {
  auto rs = conn_->Execute("select id from news where id <= 3");
  EXPECT_EQ(rs->CursorType(), 0);
  EXPECT_EQ(rs->RecordCount(), -1);
  EXPECT_EQ(rs->PageCount(), -1);
  EXPECT_EQ(rs->AbsolutePosition(), -1);
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(1); }), db_err::kNotSupported);
  EXPECT_FALSE(rs->Bof());
  Variant all = rs->GetRows();
  EXPECT_EQ(all.Array().UBound(2), 2);
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(ErrorOf([&] { rs->GetRows(); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), db_err::kNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->Item(size_t{0}); }), db_err::kNoCurrentRecord);
}

TEST_F(RecordsetTest, EmptyResultsAndStatementsWithoutRows) {
  auto empty = conn_->Execute("select id from news where id > 100");
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Bof());
  EXPECT_EQ(empty->State(), 1);
  auto none = conn_->Execute("update news set title = title where id = 1");
  EXPECT_EQ(none->State(), 0);
  EXPECT_EQ(ErrorOf([&] { none->Eof(); }), db_err::kObjectClosed);
  auto rs = conn_->Execute("select id from news");
  EXPECT_EQ(ErrorOf([&] { rs->Item("missing"); }), db_err::kItemNotFound);
  EXPECT_EQ(ErrorOf([&] { rs->Item(Variant(5)); }), db_err::kItemNotFound);
  rs->Close();
  EXPECT_EQ(ErrorOf([&] { rs->Close(); }), db_err::kObjectClosed);
}

TEST_F(RecordsetTest, ScriptsCallMembersByNameInAnyCase) {
  Variant rs = std::make_shared<Recordset>();
  ObjectPtr o = rs.ToObject();
  Variant open_args[] = {Variant("select id, title from news order by id"), Variant(conn_), Variant(1), Variant(1)};
  o->Invoke("open", CallKind::Method, open_args);
  Variant size[] = {Variant(10)};
  o->Invoke("PAGESIZE", CallKind::PropertyLet, size);
  EXPECT_EQ(o->Invoke("pagecount", CallKind::PropertyGet, {}).ToLong(), 3);
  EXPECT_EQ(o->Invoke("RecordCount", CallKind::PropertyGet, {}).ToLong(), 25);
  Variant position[] = {Variant(2)};
  o->Invoke("absoluteposition", CallKind::PropertyLet, position);
  Variant by_name[] = {Variant("TITLE")};
  // The default member and Fields(i) give the field, whose default member is the value.
  EXPECT_EQ(o->Invoke("", CallKind::PropertyGet, by_name).ToObject()->Invoke("", CallKind::PropertyGet, {}).Str(), "t2");
  Variant by_index[] = {Variant(0)};
  EXPECT_EQ(o->Invoke("Fields", CallKind::PropertyGet, by_index).ToObject()->Invoke("value", CallKind::PropertyGet, {}).ToLong(), 2);
  EXPECT_EQ(o->Invoke("Collect", CallKind::PropertyGet, by_index).ToLong(), 2);
  Variant fields = o->Invoke("fields", CallKind::PropertyGet, {});
  EXPECT_EQ(fields.ToObject()->Invoke("count", CallKind::PropertyGet, {}).ToLong(), 2);
  Variant field = fields.ToObject()->Invoke("Item", CallKind::PropertyGet, by_name);
  EXPECT_EQ(field.ToObject()->Invoke("name", CallKind::PropertyGet, {}).Str(), "title");
  EXPECT_FALSE(o->Invoke("eof", CallKind::PropertyGet, {}).ToBool());
  o->Invoke("movenext", CallKind::Method, {});
  Variant two[] = {Variant(2)};
  Variant rows = o->Invoke("getrows", CallKind::Method, two);
  EXPECT_EQ(rows.Array().At(0, 1).ToLong(), 4);
  o->Invoke("close", CallKind::Method, {});
  EXPECT_EQ(o->Invoke("state", CallKind::PropertyGet, {}).ToLong(), 0);
  EXPECT_EQ(ErrorOf([&] { o->Invoke("NoSuchMember", CallKind::Method, {}); }), err::kNoSuchMember);
}

TEST_F(RecordsetTest, ConnectionMembersByName) {
  ObjectPtr c = NewConnectionObject();
  Variant cs[] = {Variant("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + file_)};
  c->Invoke("OPEN", CallKind::Method, cs);
  EXPECT_EQ(c->Invoke("state", CallKind::PropertyGet, {}).ToLong(), 1);
  EXPECT_EQ(c->Invoke("provider", CallKind::PropertyGet, {}).Str(), "Microsoft.Jet.OLEDB.4.0");
  Variant sql[] = {Variant("select count(*) from news")};
  Variant rs = c->Invoke("execute", CallKind::Method, sql);
  EXPECT_EQ(RecordsetOf(rs)->Item(size_t{0}).ToLong(), 25);
  EXPECT_EQ(ErrorOf([&] { c->Invoke("Open", CallKind::Method, cs); }), db_err::kObjectOpen);
  c->Invoke("close", CallKind::Method, {});
  EXPECT_EQ(ErrorOf([&] { c->Invoke("Execute", CallKind::Method, sql); }), db_err::kObjectClosed);
}

}  // namespace
}  // namespace vrel
