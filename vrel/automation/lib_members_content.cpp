// Lib's members from the content transforms: picture extraction, the HTML formatter and keyword
// links.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

void AddLibMembersContent(LibMembers& m) {
  m.Method("GetPicture", {Arg("HTML"), Arg("PicSrc", "")},
           [](Lib& lib, Args a) { return lib.GetPicture(a[0], a[1]); });
  m.Method("FormatHTML", {Arg("HTML")}, [](Lib& lib, Args a) { return lib.FormatHTML(a[0]); });
  m.Method("formathtmltab", {Arg("Num")}, [](Lib& lib, Args a) { return lib.formathtmltab(a[0]); });
  m.Method("ParserKey",
           {Arg("HTML"),
            Arg("sql", "select name,style,fontsize,url,replacenum,target from {pre}key where sitelink=1 order by rank,id")},
           [](Lib& lib, Args a) { return lib.ParserKey(a[0], a[1]); });
}

}  // namespace vrel
