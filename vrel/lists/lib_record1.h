// Lib_Record1: the paged record list built from separate pieces, with filters, ordering and a
// choice of row-fetch strategies (the DB1 property of Lib).
//
//   Lib_Record1& list = *lib.DB1;
//   list.Init();
//   list.Table("{pre}news"); list.PrimaryKey("id"); list.Fields("id,title"); list.PageSize(10);
//   list.AddWhere("hits>10"); list.AddOrder("hits", "desc");
//   Variant rows = list.Query();     // "" when no row matches
//   list.Page();                     // the navigation bar
//
// Query prepares the clauses, counts the rows (optionally from the application cache, m_Cache
// seconds), clamps the page number, and then fetches one page: on SQL Server by one of eight
// statement shapes chosen by page position and ordering, on MySQL with LIMIT, on Access with a
// keyset recordset positioned by row. The strategies are public so scripts can call one directly
// after initSelf. The preparation steps rewrite their fields in place: a script calls Init and sets
// the object up again before each further query. The ordering entries live per thread (OrderList),
// so one Lib_Record1 of a thread is set up at a time.
#pragma once

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

class Lib_Record1 : public Object {
 public:
  Lib_Record1();  // runs Init

  std::string TypeName() const override { return "Lib_Record1"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  Variant m_Table;          // quoted by the Table setter
  Variant m_PrimaryKey;     // lower case
  Variant m_Fields;         // quoted by the Fields setter
  Variant m_CommandText;    // the last page statement a strategy built
  Variant m_Cache;          // lifetime of the cached count in seconds; 0 or less: no caching
  Variant m_RecordCount;
  Variant m_PageSize;
  Variant m_PageCount;
  Variant m_CurrentPage;
  Variant m_Where;          // the conditions; after Init_Where the WHERE clause or ""
  Variant m_WhereAND;       // after Init_Where: a WHERE clause ready for one more condition
  Variant m_OrdUbound;      // last ordering entry of this object in OrderList; -1 for none
  Variant m_Order;          // after Init_Order: the caller's ordering as ORDER BY, or ""
  Variant m_OrderASC;       // after Init_Order: the forward ordering, made unique by the key
  Variant m_OrderDESC;      // the same, every direction reversed
  Variant m_PreFields;      // key column and the ordering columns before it
  Variant m_PreRecordCount; // page size x page number: the rows up to the end of the page
  Variant Length;           // index of the last fetched row

  // Setters and properties.
  void Table(const Variant& value);
  void PrimaryKey(const Variant& value);
  void ID(const Variant& value) { PrimaryKey(value); }
  void Fields(const Variant& value);
  void Field(const Variant& value) { Fields(value); }
  void Cache(const Variant& value) { m_Cache = value; }
  void CountCache(const Variant& value) { Cache(value); }
  Variant RecordCount() const { return m_RecordCount; }
  void RecordCount(const Variant& value) { m_RecordCount = value; }
  Variant PageSize() const { return m_PageSize; }
  void PageSize(const Variant& value) { m_PageSize = value; }
  Variant Num() const { return PageSize(); }
  void Num(const Variant& value) { PageSize(value); }
  Variant PageCount() const { return m_PageCount; }
  Variant Current() const { return m_CurrentPage; }
  void Current(const Variant& value) { m_CurrentPage = value; }
  Variant CurrentPage() const { return m_CurrentPage; }

  // Filters and ordering.
  void Where(const Variant& strWhere) { AddWhere(strWhere); }
  void Order(const Variant& strField, const Variant& strOrder) { AddOrder(strField, strOrder); }
  void AddWhere(const Variant& strWhere);
  void AddOrder(const Variant& strField, const Variant& strOrder);
  // `str` as a 32-bit whole number when it is numeric (halves to even), else `defautValue`.
  Variant ToLong(const Variant& str, const Variant& defautValue);

  // Preparation.
  void Init();
  void Init_Where();
  void Init_Order();
  void Init_RecordCount(const Variant& vDebug = false);
  void Init_CurrentPage();
  void initSelf(const Variant& vDebug = false);

  // Fetching: defined in lib_record1_fetch.cpp. Rows arrays are (column, row).
  Variant Query(const Variant& vDebug = false);
  Variant PosPageOneGetRows(const Variant& vDebug = false);
  Variant NegPageOneGetRows(const Variant& vDebug = false);
  Variant PosPKCutGetRows(const Variant& oper, const Variant& func, const Variant& vDebug = false);
  Variant NegPKCutGetRows(const Variant& oper, const Variant& func, const Variant& vDebug = false);
  Variant PosTopNegTopGetRows(const Variant& vDebug = false);
  Variant NegTopPosTopGetRows(const Variant& vDebug = false);
  Variant LimitGetRows(const Variant& vDebug = false);
  Variant AbsolutePositionGetRows(const Variant& vDebug = false);
  Variant PosTopNotInGetRows(const Variant& vDebug = false);
  Variant NegTopNotInGetRows(const Variant& vDebug = false);

  // The navigation bar of the last query, written to the response: defined in page_bar.cpp.
  void Page(const Variant& vUrl = "$this?act=$act&key=$key&p=$p");

 private:
  // Stores, shows and runs a strategy's statement; the rows of its whole result.
  Variant FetchRows(const char* label, std::string sql, const Variant& vDebug);
};

}  // namespace vrel
