// Lib's members from templates and content transforms.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

// Registers template loading, tag parsing and attribute lookup as methods that hand Lib's result
// back to the script.
void AddLibMembersTemplates(LibMembers& m) {
  // Loading and tags.
  m.Method("GetTemplate", {Arg("vPath"), Arg("vSource"), Arg("vA", ""), Arg("vB", "")},
           [](Lib& lib, Args a) { return lib.GetTemplate(a[0], a[1], a[2], a[3]); });
  // The second argument is turned into a bool before Parser runs; left out, it is false.
  m.Method("Parser", {Arg("vCode"), Arg("vDuble", false)},
           [](Lib& lib, Args a) { return lib.Parser(a[0], a[1].ToBool()); });
  m.Method("GetAttr", {Arg("vCode"), Arg("vAttr", "")}, [](Lib& lib, Args a) { return lib.GetAttr(a[0], a[1]); });
  m.Method("ParserIF", {Arg("vCode")}, [](Lib& lib, Args a) { return lib.ParserIF(a[0]); });
}

}  // namespace vrel
