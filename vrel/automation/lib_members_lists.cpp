// Lib's members from the paged lists: the page navigation bars and content paging.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

// Offers the page navigation bars and the content paging to scripts, each entry forwarding its
// arguments by position to Lib. The order in a parameter list must therefore match the order in
// which the lambda reads them.
void AddLibMembersLists(LibMembers& m) {
  m.Method("Page", {Arg("vUrl"), Arg("vRecordCount"), Arg("vPageCount"), Arg("vCurrent")},
           [](Lib& lib, Args a) { return lib.Page(a[0], a[1], a[2], a[3]); });
  m.Method("MsgBoxPage",
           {Arg("vUrl"), Arg("vRecordCount"), Arg("vPageCount"), Arg("vCurrent"), Arg("vTitle"), Arg("vMax", false)},
           [](Lib& lib, Args a) { return lib.MsgBoxPage(a[0], a[1], a[2], a[3], a[4], a[5]); });
  m.Method("Paging", {Arg("Content"), Arg("pagingNum", ""), Arg("pagingKey", ""), Arg("pagingStr", "")},
           [](Lib& lib, Args a) { return lib.Paging(a[0], a[1], a[2], a[3]); });
  // There is no pagingKey here, so the third argument is pagingStr, whereas in Paging the third is
  // pagingKey and pagingStr comes fourth.
  m.Method("getPaging", {Arg("Content"), Arg("pagingNum", ""), Arg("pagingStr", "")},
           [](Lib& lib, Args a) { return lib.getPaging(a[0], a[1], a[2]); });
}

}  // namespace vrel
