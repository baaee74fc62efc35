// Lib_Record1's member table: its fields, the setters and properties, then its members, in
// interface order.
#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"
#include "vrel/lists/lib_record1.h"

namespace vrel {

// Builds, on first use, the table through which scripts reach a Lib_Record1 by name, and routes
// the class's Invoke to it. Raw fields are registered first, then properties that run the class's
// own setters and getters, then procedures and methods. The table is shared by all instances: the
// object comes in with each call, so no lambda may keep state belonging to one record.
const MemberTable& LibRecord1Table() {
  // A function-local static is initialised once, even with several threads. If the build throws,
  // the next call tries again.
  static const MemberTable table = [] {
    using R = Lib_Record1;
    MemberList<R> m;
    m.Field("m_Table", &R::m_Table);
    m.Field("m_PrimaryKey", &R::m_PrimaryKey);
    m.Field("m_Fields", &R::m_Fields);
    m.Field("m_CommandText", &R::m_CommandText);
    m.Field("m_Cache", &R::m_Cache);
    m.Field("m_RecordCount", &R::m_RecordCount);
    m.Field("m_PageSize", &R::m_PageSize);
    m.Field("m_PageCount", &R::m_PageCount);
    m.Field("m_CurrentPage", &R::m_CurrentPage);
    m.Field("m_Where", &R::m_Where);
    m.Field("m_WhereAND", &R::m_WhereAND);
    m.Field("m_OrdUbound", &R::m_OrdUbound);
    m.Field("m_Order", &R::m_Order);
    m.Field("m_OrderASC", &R::m_OrderASC);
    m.Field("m_OrderDESC", &R::m_OrderDESC);
    m.Field("m_PreFields", &R::m_PreFields);
    m.Field("m_PreRecordCount", &R::m_PreRecordCount);
    m.Field("Length", &R::Length);

    // The outer lambda holds m by reference, which is fine because it is used only while the table
    // is built. The inner one copies set, since it outlives this block.
    auto setter = [&m](const char* name, void (R::*set)(const Variant&)) {
      // The null getter is never reached: without kGet, Call raises 438 for a read first. An
      // object assignment still arrives here, as Call accepts either assignment kind when kLet is
      // present.
      m.Property(name, kLet, nullptr, [set](R& r, Args a) { (r.*set)(a.back()); });
    };
    auto property = [&m](const char* name, Variant (R::*get)() const, void (R::*set)(const Variant&)) {
      m.Property(
          name, set ? kGet | kLet : kGet, [get](R& r, Args) { return (r.*get)(); },
          [set](R& r, Args a) { (r.*set)(a.back()); });
    };
    setter("Table", &R::Table);
    setter("PrimaryKey", &R::PrimaryKey);
    setter("ID", &R::ID);
    setter("Fields", &R::Fields);
    setter("Field", &R::Field);
    setter("Cache", &R::Cache);
    setter("CountCache", &R::CountCache);
    // RecordCount is overloaded; the helper's parameter types pick the const getter for the first
    // pointer and the setter for the second.
    property("RecordCount", &R::RecordCount, &R::RecordCount);
    property("PageSize", &R::PageSize, &R::PageSize);
    property("Num", &R::Num, &R::Num);
    // Assigning to PageCount raises 438, but the separate m_PageCount field above stays writable.
    property("PageCount", &R::PageCount, nullptr);
    property("Current", &R::Current, &R::Current);
    property("CurrentPage", &R::CurrentPage, nullptr);

    // Where and Order are methods here, so a script calls them; assigning to them raises 438. In
    // Lib_Record the same names are plain fields.
    m.Procedure("Where", {Arg("strWhere")}, [](R& r, Args a) { r.Where(a[0]); });
    m.Procedure("Order", {Arg("strField"), Arg("strOrder")}, [](R& r, Args a) { r.Order(a[0], a[1]); });
    m.Procedure("AddWhere", {Arg("strWhere")}, [](R& r, Args a) { r.AddWhere(a[0]); });
    m.Procedure("AddOrder", {Arg("strField"), Arg("strOrder")}, [](R& r, Args a) { r.AddOrder(a[0], a[1]); });
    m.Method("ToLong", {Arg("str"), Arg("defautValue")}, [](R& r, Args a) { return r.ToLong(a[0], a[1]); });
    m.Procedure("Init", {}, [](R& r, Args) { r.Init(); });
    m.Procedure("Init_Where", {}, [](R& r, Args) { r.Init_Where(); });
    m.Procedure("Init_Order", {}, [](R& r, Args) { r.Init_Order(); });
    m.Procedure("Init_RecordCount", {Arg("vDebug", false)}, [](R& r, Args a) { r.Init_RecordCount(a[0]); });
    m.Procedure("Init_CurrentPage", {}, [](R& r, Args) { r.Init_CurrentPage(); });
    m.Procedure("initSelf", {Arg("vDebug", false)}, [](R& r, Args a) { r.initSelf(a[0]); });

    // Method takes its parameters by value, so each use copies these lists and the entries share
    // nothing afterwards.
    const std::vector<Param> debug = {Arg("vDebug", false)};
    // oper and func are required. A call with just those two reaches the lambda with a[2] set to
    // false.
    const std::vector<Param> cut = {Arg("oper"), Arg("func"), Arg("vDebug", false)};
    m.Method("Query", debug, [](R& r, Args a) { return r.Query(a[0]); });
    m.Method("PosPageOneGetRows", debug, [](R& r, Args a) { return r.PosPageOneGetRows(a[0]); });
    m.Method("NegPageOneGetRows", debug, [](R& r, Args a) { return r.NegPageOneGetRows(a[0]); });
    m.Method("PosPKCutGetRows", cut, [](R& r, Args a) { return r.PosPKCutGetRows(a[0], a[1], a[2]); });
    m.Method("NegPKCutGetRows", cut, [](R& r, Args a) { return r.NegPKCutGetRows(a[0], a[1], a[2]); });
    m.Method("PosTopNegTopGetRows", debug, [](R& r, Args a) { return r.PosTopNegTopGetRows(a[0]); });
    m.Method("NegTopPosTopGetRows", debug, [](R& r, Args a) { return r.NegTopPosTopGetRows(a[0]); });
    m.Method("LimitGetRows", debug, [](R& r, Args a) { return r.LimitGetRows(a[0]); });
    m.Method("AbsolutePositionGetRows", debug, [](R& r, Args a) { return r.AbsolutePositionGetRows(a[0]); });
    m.Method("PosTopNotInGetRows", debug, [](R& r, Args a) { return r.PosTopNotInGetRows(a[0]); });
    m.Method("NegTopNotInGetRows", debug, [](R& r, Args a) { return r.NegTopNotInGetRows(a[0]); });
    // The $ markers are passed to Page as plain text; nothing in the table expands them.
    m.Procedure("Page", {Arg("vUrl", "$this?act=$act&key=$key&p=$p")}, [](R& r, Args a) { r.Page(a[0]); });
    // Take moves the entries out of m, so it has to come after the last registration. The
    // constructor then throws if two names differ only in case.
    return MemberTable("Lib_Record1", m.Take());
  }();
  return table;
}

// The entries cast the Object back to Lib_Record1 without a check, so this table must be given
// objects of this class only.
Variant Lib_Record1::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return LibRecord1Table().Invoke(*this, name, kind, args);
}

}  // namespace vrel
