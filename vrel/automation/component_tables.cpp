#include "vrel/automation/component_tables.h"

#include <initializer_list>

namespace vrel {
namespace {

struct Description {
  const char* name;
  unsigned kinds;
  bool indexed = false;  // a property read with an index: Item(key)
  bool is_default = false;
};

MemberTable Describe(const char* class_name, std::initializer_list<Description> descriptions) {
  std::vector<Member> members;
  for (const Description& d : descriptions) {
    Member m;
    m.name = d.name;
    m.kinds = d.kinds;
    if (d.indexed) m.params.push_back(Arg("index"));
    m.is_default = d.is_default;
    m.checks_arguments = false;
    std::string name = d.name;
    m.call = [name](Object& self, CallKind kind, std::span<Variant> args) { return self.Invoke(name, kind, args); };
    members.push_back(std::move(m));
  }
  // Names that are not described reach the component as property reads and writes.
  return MemberTable(class_name, std::move(members),
                     [](Object& self, std::string_view name, CallKind kind, std::span<Variant> args) {
                       return self.Invoke(name, kind, args);
                     });
}

}  // namespace

const MemberTable& ConnectionTable() {
  static const MemberTable table = Describe("Connection", {
                                                              {"Open", kMethod},
                                                              {"Execute", kMethod},
                                                              {"Close", kMethod},
                                                              {"State", kGet},
                                                              {"Provider", kGet},
                                                              {"ConnectionString", kGet | kLet},
                                                          });
  return table;
}

const MemberTable& RecordsetTable() {
  static const MemberTable table = Describe("Recordset", {
                                                             {"Item", kGet, true, true},
                                                             {"Collect", kGet, true},
                                                             {"Fields", kGet},
                                                             {"EOF", kGet},
                                                             {"BOF", kGet},
                                                             {"MoveNext", kMethod},
                                                             {"MovePrevious", kMethod},
                                                             {"MoveFirst", kMethod},
                                                             {"MoveLast", kMethod},
                                                             {"GetRows", kMethod},
                                                             {"Open", kMethod},
                                                             {"Close", kMethod},
                                                             {"State", kGet},
                                                             {"CursorType", kGet | kLet},
                                                             {"PageSize", kGet | kLet},
                                                             {"PageCount", kGet},
                                                             {"RecordCount", kGet},
                                                             {"AbsolutePosition", kGet | kLet},
                                                             {"AbsolutePage", kGet | kLet},
                                                         });
  return table;
}

const MemberTable& FieldTable() {
  static const MemberTable table = Describe("Field", {
                                                         {"Value", kGet | kLet, false, true},
                                                         {"Name", kGet},
                                                         {"Type", kGet},
                                                     });
  return table;
}

const MemberTable& CatalogTable() {
  static const MemberTable table = Describe("Catalog", {{"Create", kMethod}});
  return table;
}

const MemberTable& DictionaryTable() {
  static const MemberTable table = Describe("Dictionary", {
                                                              {"Item", kGet | kLet | kSet, true, true},
                                                              {"Add", kMethod},
                                                              {"Exists", kMethod},
                                                              {"Remove", kMethod},
                                                              {"RemoveAll", kMethod},
                                                              {"Keys", kMethod},
                                                              {"Items", kMethod},
                                                              {"Count", kGet},
                                                              {"CompareMode", kGet | kLet},
                                                          });
  return table;
}

}  // namespace vrel
