// Lib's members from data access: statements, the field buffer, aggregates, schema changes and
// further connections.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

void AddLibMembersData(LibMembers& m) {
  // A vConn left out means the shared connection.
  const Variant shared;
  m.Method("Query", {Arg("vSQL"), Arg("vConn", shared)}, [](Lib& lib, Args a) { return lib.Query(a[0], a[1]); });
  m.Method("Queryx", {Arg("vSQL"), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.Queryx(a[0], a[1])); });
  m.Method("QueryGetString", {Arg("vField"), Arg("vTableAndSQL"), Arg("vDefault", "")},
           [](Lib& lib, Args a) { return lib.QueryGetString(a[0], a[1], a[2]); });
  m.Method("Execute", {Arg("vSQL"), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.Execute(a[0], a[1])); });
  m.Method("Update", {Arg("vTable"), Arg("vWhere", ""), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.Update(a[0], a[1], a[2])); });
  m.Method("Insert", {Arg("vTable"), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.Insert(a[0], a[1])); });
  m.Procedure("Field", {Arg("vField"), Arg("vValue", "")}, [](Lib& lib, Args a) { lib.Field(a[0], a[1]); });
  m.Method("LastID", {Arg("vTableField"), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.LastID(a[0], a[1])); });
  m.Method("MaxID", {Arg("vTableField"), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.MaxID(a[0], a[1])); });
  m.Method("Count", {Arg("vTableField"), Arg("vWhere", ""), Arg("vConn", shared)},
           [](Lib& lib, Args a) { return Variant(lib.Count(a[0], a[1], a[2])); });
  m.Method("SetAccess", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.SetAccess(a[0])); });
  m.Method("SetTable", {Arg("vTableField")}, [](Lib& lib, Args a) { return Variant(lib.SetTable(a[0])); });
  m.Method("DelTable", {Arg("vTable"), Arg("vOwner", "dbo")},
           [](Lib& lib, Args a) { return Variant(lib.DelTable(a[0], a[1])); });
  m.Method("SetField", {Arg("vTableField"), Arg("vDataType"), Arg("vIndex", false)},
           [](Lib& lib, Args a) { return Variant(lib.SetField(a[0], a[1], a[2])); });
  m.Method("DelField", {Arg("vTableField")}, [](Lib& lib, Args a) { return Variant(lib.DelField(a[0])); });
  m.Method("SetIndex", {Arg("vTableField")}, [](Lib& lib, Args a) { return Variant(lib.SetIndex(a[0])); });
  m.Method("DelIndex", {Arg("vTableField")}, [](Lib& lib, Args a) { return Variant(lib.DelIndex(a[0])); });
  m.Method("NewConn", {Arg("Connstr"), Arg("MySqlSet", "gbk")},
           [](Lib& lib, Args a) { return Variant(ObjectPtr(lib.NewConn(a[0], a[1]))); });
}

}  // namespace vrel
