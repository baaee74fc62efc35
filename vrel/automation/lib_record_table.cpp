// Lib_Record's member table: its twelve fields, then its members, in interface order.
#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"
#include "vrel/lists/lib_record.h"

namespace vrel {

// Gives scripts access to a Lib_Record by name through one table built on first use and shared by
// all instances. Its settings and results are plain Variant fields, so a script assigns and reads
// them directly, while querying and output run through lambdas that forward to the object. Invoke
// passes the current object in with every call.
const MemberTable& LibRecordTable() {
  static const MemberTable table = [] {
    MemberList<Lib_Record> m;
    m.Field("ID", &Lib_Record::ID);
    m.Field("Num", &Lib_Record::Num);
    m.Field("Current", &Lib_Record::Current);
    m.Field("Field", &Lib_Record::Field);
    m.Field("Table", &Lib_Record::Table);
    m.Field("Where", &Lib_Record::Where);
    m.Field("Order", &Lib_Record::Order);
    m.Field("CutPage", &Lib_Record::CutPage);
    m.Field("Length", &Lib_Record::Length);
    m.Field("PageCount", &Lib_Record::PageCount);
    m.Field("RecordCount", &Lib_Record::RecordCount);
    m.Field("CountCache", &Lib_Record::CountCache);
    m.Procedure("Init", {}, [](Lib_Record& r, Args) { r.Init(); });
    // Write-only: an assignment calls Cache with the value, and reading it raises 438.
    m.Property("Cache", kLet, nullptr, [](Lib_Record& r, Args a) { r.Cache(a.back()); });
    m.Method("Query", {Arg("vDebug", false)}, [](Lib_Record& r, Args a) { return r.Query(a[0]); });
    m.Procedure("Item", {Arg("vTit"), Arg("vVal"), Arg("vStyle", "")},
                [](Lib_Record& r, Args a) { r.Item(a[0], a[1], a[2]); });
    m.Procedure("List", {Arg("vClass", "table")}, [](Lib_Record& r, Args a) { r.List(a[0]); });
    // One default link serves both Page and MsgBoxPage, so the two stay the same when it changes.
    const Variant link = "$this?act=$act&key=$key&p=$p";
    m.Procedure("Page", {Arg("vUrl", link)}, [](Lib_Record& r, Args a) { r.Page(a[0]); });
    // vUrl comes last here, so a script that wants its own link must also give vMax.
    m.Procedure("MsgBoxPage", {Arg("vTitle"), Arg("vMax", false), Arg("vUrl", link)},
                [](Lib_Record& r, Args a) { r.MsgBoxPage(a[0], a[1], a[2]); });
    return MemberTable("Lib_Record", m.Take());
  }();
  return table;
}

// Kind and argument checks happen in the table, so a failed check raises before any Lib_Record
// method runs.
Variant Lib_Record::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return LibRecordTable().Invoke(*this, name, kind, args);
}

}  // namespace vrel
