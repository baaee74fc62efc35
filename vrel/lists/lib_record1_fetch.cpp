// Lib_Record1: Query and the row-fetch strategies.
//
// SQL Server has no offset clause, so a page is cut with TOP from whichever end is nearer: pages in
// the first half counting from the first row ("Pos"), pages in the second half from the last row
// ("Neg"), and a list ordered by the key alone by comparing keys with the MIN or MAX of the keys
// passed over. No statement then passes over more than about half of the matching rows.
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/lists/lib_record1.h"
#include "vrel/lists/list_support.h"

namespace vrel {
namespace {

// The fields a statement is built from, with the numbers the strategies derive.
struct Pieces {
  std::string F, T, K, W, WA, O, OA, OD, PF;
  double N, RC, PC, PRC;

  explicit Pieces(const Lib_Record1& r)
      : F(r.m_Fields.Text()), T(r.m_Table.Text()), K(r.m_PrimaryKey.Text()), W(r.m_Where.Text()),
        WA(r.m_WhereAND.Text()), O(r.m_Order.Text()), OA(r.m_OrderASC.Text()), OD(r.m_OrderDESC.Text()),
        PF(r.m_PreFields.Text()), N(r.m_PageSize.ToDouble()), RC(r.m_RecordCount.ToDouble()),
        PC(r.m_PageCount.ToDouble()), PRC(r.m_PreRecordCount.ToDouble()) {}
};

std::string I(double n) { return IntegerText(n); }

}  // namespace

Variant Lib_Record1::FetchRows(const char* label, std::string sql, const Variant& vDebug) {
  Lib& lib = RequireCurrentLib();
  m_CommandText = sql;
  if (vDebug.ToBool()) lib.ECHO(label + sql, true);
  // No test for an empty result: a page that does not exist fails here with the recordset's error.
  return StatementRecordset(lib.Query(sql))->GetRows();
}

Variant Lib_Record1::Query(const Variant& vDebug) {
  EnsureSharedConnectionOpen();
  initSelf(vDebug);
  if (m_RecordCount.ToDouble() <= 0) return "";
  const Pieces p(*this);
  const double current = m_CurrentPage.ToDouble();
  const bool second_half = 2 * current > p.PC;
  const std::string dialect = UCase(ThreadSettings().Dialect);
  Variant rows;
  if (dialect == "MSSQL") {
    if (current == 1) {
      rows = PosPageOneGetRows(vDebug);
    } else if (current == p.PC) {
      rows = NegTopPosTopGetRows(vDebug);
    } else if (p.OA == " ORDER BY " + p.K + " ASC") {
      rows = second_half ? NegPKCutGetRows("<", "MIN", vDebug) : PosPKCutGetRows(">", "MAX", vDebug);
    } else if (p.O == " ORDER BY " + p.K + " DESC") {
      rows = second_half ? NegPKCutGetRows(">", "MAX", vDebug) : PosPKCutGetRows("<", "MIN", vDebug);
    } else {
      rows = second_half ? NegTopPosTopGetRows(vDebug) : PosTopNegTopGetRows(vDebug);
    }
  } else if (dialect == "MYSQL") {
    rows = LimitGetRows(vDebug);
  } else {
    rows = AbsolutePositionGetRows(vDebug);
  }
  if (rows.IsArray()) Length = rows.Array().UBound(2);
  return rows;
}

Variant Lib_Record1::PosPageOneGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug1:", "SELECT TOP " + I(p.N) + " " + p.F + " FROM " + p.T + p.W + p.OA, vDebug);
}

Variant Lib_Record1::NegPageOneGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug2:",
                   "SELECT " + p.F + " FROM (" + "SELECT TOP " + I(p.RC - p.N * (p.PC - 1)) + " " + p.F + " FROM " +
                       p.T + p.W + p.OD + ") AS derivedtbl_1" + p.OA,
                   vDebug);
}

Variant Lib_Record1::PosPKCutGetRows(const Variant& oper, const Variant& func, const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug3:",
                   "SELECT TOP " + I(p.N) + " " + p.F + " FROM " + p.T + p.WA + p.K + oper.Text() + "(SELECT " +
                       func.Text() + "(" + p.K + ") FROM (" + "SELECT TOP " + I(p.PRC - p.N) + " " + p.K + " FROM " +
                       p.T + p.W + p.OA + ") AS derivedtbl_1)" + p.OA,
                   vDebug);
}

Variant Lib_Record1::NegPKCutGetRows(const Variant& oper, const Variant& func, const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug4:",
                   "SELECT " + p.F + " FROM (" + "SELECT TOP " + I(p.N) + " " + p.F + " FROM " + p.T + p.WA + p.K +
                       oper.Text() + "(SELECT " + func.Text() + "(" + p.K + ") FROM (" + "SELECT TOP " +
                       I(p.RC - p.PRC) + " " + p.K + " FROM " + p.T + p.W + p.OD + ") AS derivedtbl_1)" + p.OD +
                       ") AS derivedtbl_2" + p.OA,
                   vDebug);
}

Variant Lib_Record1::PosTopNegTopGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug5:",
                   "SELECT " + p.F + " FROM " + p.T + " WHERE " + p.K + " IN(" + "SELECT TOP " + I(p.N) + " " + p.K +
                       " FROM (" + "SELECT TOP " + I(p.PRC) + " " + p.PF + " FROM " + p.T + p.W + p.OA + ") A " +
                       p.OD + ")" + p.OA,
                   vDebug);
}

Variant Lib_Record1::NegTopPosTopGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug6:",
                   "SELECT " + p.F + " FROM " + p.T + " WHERE " + p.K + " IN(" + "SELECT TOP " + I(p.N) + " " + p.K +
                       " FROM (" + "SELECT TOP " + I(p.RC + p.N - p.PRC) + " " + p.PF + " FROM " + p.T + p.W + p.OD +
                       ") A " + p.OA + ")" + p.OA,
                   vDebug);
}

Variant Lib_Record1::LimitGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug7:",
                   "SELECT " + p.F + " FROM " + p.T + p.W + p.OA + " LIMIT " + I(p.PRC - p.N) + "," + I(p.N), vDebug);
}

Variant Lib_Record1::AbsolutePositionGetRows(const Variant& vDebug) {
  Lib& lib = RequireCurrentLib();
  const Pieces p(*this);
  const std::string sql = "SELECT TOP " + I(p.PRC) + " " + p.F + " FROM " + p.T + p.W + p.O;
  m_CommandText = sql;
  if (vDebug.ToBool()) lib.ECHO("debug8:" + sql, true);
  auto rs = std::make_shared<Recordset>();
  // The page is known before the recordset opens: its rows are read with the count.
  const double first = p.PRC - p.N + 1;
  rs->OpenForPage(Replace(sql, "{pre}", ThreadSettings().tbPre.Text()), Variant(SharedConnection()), first, p.N);
  Variant rows = "";
  if (!rs->Eof()) {
    rs->PageSize(Variant(p.N).ToLong());
    rs->AbsolutePosition(Variant(first).ToLong());
    // The statement stops at the page's last row: the rest is the page.
    rows = rs->GetRows();
  }
  CountOwnStatement(lib);
  return rows;
}

Variant Lib_Record1::PosTopNotInGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug9:",
                   "SELECT " + p.F + " FROM " + p.T + " WHERE " + p.K + " IN(" + "SELECT TOP " + I(p.N) + " " + p.K +
                       " FROM " + p.T + p.WA + p.K + " NOT IN(" + "SELECT TOP " + I(p.PRC - p.N) + " " + p.K +
                       " FROM " + p.T + p.W + p.OA + ")" + p.OA + ")" + p.OA,
                   vDebug);
}

Variant Lib_Record1::NegTopNotInGetRows(const Variant& vDebug) {
  const Pieces p(*this);
  return FetchRows("debug10:",
                   "SELECT " + p.F + " FROM " + p.T + " WHERE " + p.K + " IN(" + "SELECT TOP " + I(p.N) + " " + p.K +
                       " FROM " + p.T + p.WA + p.K + " NOT IN(" + "SELECT TOP " + I(p.RC - p.PRC) + " " + p.K +
                       " FROM " + p.T + p.W + p.OD + ")" + p.OD + ")" + p.OA,
                   vDebug);
}

}  // namespace vrel
