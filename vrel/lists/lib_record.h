// Lib_Record: the simple paged record list (the DB property of Lib).
//
//   lib.DB->Init();
//   lib.DB->Table = "{pre}news"; lib.DB->Field = "id,title"; lib.DB->Where = "hits>10";
//   Variant rows = lib.DB->Query();        // one page: a (column, row) array, or Empty
//   lib.DB->Item("ID", "rs[0]", 40); lib.DB->Item("标题", "rs[title]");
//   lib.DB->List();                        // the HTML table of the page's rows
//   lib.DB->Page();                        // the navigation bar
//
// Query writes its normalised fields back (Where then begins with " where "), so a script sets
// the fields anew, or calls Init, before a further Query on the same object. The page is cut in
// the database: TOP and a key cut on SQL Server, LIMIT on MySQL, a keyset recordset positioned by
// row on Access. In page mode the total count can come from the application cache (CountCache
// seconds). Statements run on the shared connection through the current Lib.
#pragma once

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

class Lib_Record : public Object {
 public:
  std::string TypeName() const override { return "Lib_Record"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  // Every field is Empty until the script assigns it or calls Init.
  Variant ID;           // key column
  Variant Num;          // rows per page
  Variant Current;      // page number, from 1
  Variant Field;        // column list, "*" or expressions
  Variant Table;        // table name or FROM expression
  Variant Where;        // condition without the keyword
  Variant Order;        // ordering without the keywords
  Variant CutPage;      // True: page mode (count, pages, one page); False: the first Num rows
  Variant Length;       // index of the last fetched row; -1 when nothing was fetched
  Variant PageCount;    // result of page mode
  Variant RecordCount;  // result of page mode
  Variant CountCache;   // lifetime in seconds of a cached count; below 1: never from the cache

  void Init();
  // The Cache property: another name for CountCache.
  void Cache(const Variant& value) { CountCache = value; }
  // The rows array of the page, or Empty (no rows, or a dialect the class does not know).
  Variant Query(const Variant& vDebug = false);

  // Rendering: defined in lib_record_list.cpp.
  void Item(const Variant& vTit, const Variant& vVal, const Variant& vStyle = "");
  void List(const Variant& vClass = "table");

  // Navigation bars of the last query, written to the response: defined in page_bar.cpp.
  void Page(const Variant& vUrl = "$this?act=$act&key=$key&p=$p");
  void MsgBoxPage(const Variant& vTitle, const Variant& vMax = false,
                  const Variant& vUrl = "$this?act=$act&key=$key&p=$p");

 private:
  void NormaliseFields();
  Variant AccessPage(bool debug);
  void CountRecords(const std::string& count_sql, bool debug);
};

}  // namespace vrel
