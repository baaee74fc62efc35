// Lib_Record: Init and Query.
#include "vrel/lists/lib_record.h"

#include <cmath>

#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/lists/list_state.h"
#include "vrel/lists/list_support.h"
#include "vrel/lists/order_key.h"

namespace vrel {
namespace {

// A numeric, non-empty value rounded down to a whole number; anything else gives `fallback`.
Variant WholeOr(const Variant& value, int16_t fallback) {
  if (!value.IsNumeric() || value.Text().empty()) return Variant(fallback);
  return Variant(std::floor(value.ToDouble()));
}

std::string N(const Variant& number) { return IntegerText(number.ToDouble()); }

}  // namespace

void Lib_Record::Init() {
  ID = "id";
  Num = int16_t{10};
  Current = RequireCurrentLib().This_p;
  Field = "*";
  Table = "";
  Where = "";
  Order = "";
  CutPage = true;
  Length = int16_t{-1};
  PageCount = int16_t{1};
  RecordCount = int16_t{0};
  CountCache = int16_t{-1};
  ResetListColumns();
}

void Lib_Record::NormaliseFields() {
  if (ID.Text().empty()) ID = "ID";
  Num = WholeOr(Num, 20);
  Current = WholeOr(Current, 1);
  if (Current.ToDouble() < 1) Current = int16_t{1};
  Table = QuoteTableName(Table.Text());
  std::string fields = Field.Text();
  if (fields.empty()) {
    fields = "*";
  } else if (fields != "*" && fields.find('.') == std::string::npos) {
    fields = QuoteNameList(fields);
  }
  Field = fields;
  if (!Where.Text().empty()) Where = " where " + Where.Text();
  // An ordering with ties is made unique by the key column: otherwise the database may order equal
  // rows differently for each page (MySQL does with LIMIT, SQL Server with TOP), and pages repeat
  // some rows and never show others. The key is written as the fields name it, so that on a join
  // of tables that both have the column it is not ambiguous.
  const std::string key = KeyAsFieldsNameIt(fields, ID.Text());
  std::string order = Order.Text();
  if (order.empty()) {
    order = key + " desc";
  } else if (!OrderNamesKey(order, key)) {
    order += "," + key + " desc";
  }
  Order = " order by " + order;
  // After the quoting, so that "{pre}news" becomes a quoted name with the prefix inside.
  const std::string prefix = ThreadSettings().tbPre.Text();
  for (Variant* field : {&Field, &Table, &Where, &Order}) *field = Replace(field->Text(), "{pre}", prefix);
}

void Lib_Record::CountRecords(const std::string& count_sql, bool debug) {
  Lib& lib = RequireCurrentLib();
  const std::string name = "vrel.db_" + count_sql;
  if (lib.CacheExist(name, CountCache)) {
    RecordCount = lib.Cache(name);
  } else {
    if (debug) lib.ECHO("debug: " + count_sql, true);
    Variant count = FirstColumnOf(count_sql);
    if (ThreadSettings().Dialect == "mysql") count = count.Text();
    lib.Cache(name, count);
    RecordCount = count;
  }
  if (RecordCount.IsNull() || RecordCount.Text().empty()) RecordCount = int16_t{0};
  PageCount = PagesFor(RecordCount.ToDouble(), Num.ToDouble());
}

// The page mode of Access: one keyset recordset over the whole list, positioned on the page's
// first row; it also gives the counts, so no count statement runs. Returns the recordset.
Variant Lib_Record::AccessPage(bool debug) {
  Lib& lib = RequireCurrentLib();
  std::string sql = "SELECT " + Field.Text() + " FROM " + Table.Text() + " " + Where.Text() + " " + Order.Text();
  if (debug) lib.ECHO("debug: " + sql, true);
  auto rs = std::make_shared<Recordset>();
  const double first = Num.ToDouble() * (Current.ToDouble() - 1) + 1;
  // The page is known before the recordset opens: its rows are read with the count.
  rs->OpenForPage(Replace(sql, "{pre}", ThreadSettings().tbPre.Text()), Variant(SharedConnection()), first,
                  Num.ToDouble());
  rs->PageSize(Num.ToLong());
  if (!rs->Eof()) {
    // A page beyond the last (a page number from the request) finds no rows, as it does under
    // the other dialects, instead of failing on a position the recordset does not have.
    if (first > rs->RecordCount()) {
      rs->MoveLast();
      rs->MoveNext();
    } else {
      rs->AbsolutePosition(static_cast<int32_t>(first));
    }
  }
  RecordCount = rs->RecordCount();
  PageCount = rs->PageCount();
  CountOwnStatement(lib);
  return Variant(rs);
}

Variant Lib_Record::Query(const Variant& vDebug) {
  const bool debug = vDebug.ToBool();
  Lib& lib = RequireCurrentLib();
  NormaliseFields();
  EnsureSharedConnectionOpen();
  const std::string dialect = ThreadSettings().Dialect;
  if (dialect != "access" && dialect != "mssql" && dialect != "mysql") return Variant();
  const bool page_mode = CutPage.ToBool();

  const std::string F = Field.Text(), T = Table.Text(), W = Where.Text(), O = Order.Text(), K = ID.Text();
  const std::string top = "SELECT TOP " + N(Num) + " " + F + " FROM " + T + " " + W + " " + O;
  auto run = [&](const std::string& sql, const std::string& shown) {
    if (debug) lib.ECHO("debug: " + shown, true);
    return lib.Query(sql);
  };

  Variant result;
  if (dialect == "access") {
    result = page_mode ? AccessPage(debug) : run(top, top);
  } else if (dialect == "mssql") {
    if (page_mode) CountRecords("SELECT COUNT(" + K + ") FROM " + T + " " + W, debug);
    if (page_mode && Current.ToDouble() > 1) {
      const double num = Num.ToDouble(), current = Current.ToDouble();
      std::string cut = "SELECT " + F + " FROM " + T + " WHERE " + K + " not in ( select top " +
                        IntegerText(num * (current - 1)) + " " + K + " from " + T + " " + W + " " + O +
                        " ) and " + K + " in ( select top " + IntegerText(num * current) + " " + K + " from " + T +
                        " " + W + " " + O + " ) " + O;
      result = run(cut, cut);
    } else {
      result = run(top, top);
    }
  } else {
    const Settings& s = ThreadSettings();
    if (page_mode) {
      CountRecords("SELECT COUNT(" + K + ") AS " + s.QuoteOpen + "COUNTIT" + s.QuoteClose + " FROM " + T + " " + W,
                   debug);
    }
    std::string head = "SELECT " + F + " FROM " + T + " " + W + " " + O;
    std::string tail = IntegerText(Num.ToDouble() * (Current.ToDouble() - 1)) + "," + N(Num);
    result = run(head + " LIMIT " + tail, head + " limit " + tail);
  }

  auto rs = StatementRecordset(result);
  if (rs->Eof()) {
    Length = int16_t{-1};
    return Variant();
  }
  Variant rows;
  if (page_mode) {
    double limit = std::min(RecordCount.ToDouble(), Num.ToDouble());
    rows = rs->GetRows(static_cast<int64_t>(limit));
  } else {
    rows = rs->GetRows();
  }
  ThreadListState().rows = rows;
  Length = rows.Array().UBound(2);
  return rows;
}

}  // namespace vrel
