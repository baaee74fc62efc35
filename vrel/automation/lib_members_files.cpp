// Lib's members from files and folders.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"

namespace vrel {

// Makes Lib's file and folder operations callable by name from page scripts. Each entry pairs a
// name and parameter list with a lambda that forwards to the Lib method of that name.
// MemberTable::Call has filled in the defaults by then, so a lambda may index every declared
// parameter. The names and kinds must agree with the interface, or building the Lib table throws.
void AddLibMembersFiles(LibMembers& m) {
  m.Method("FileExist", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.FileExist(a[0])); });
  m.Method("FolderExist", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.FolderExist(a[0])); });
  // SetFile("a.txt") arrives here as three values, the path and two empty strings, so a[1] and
  // a[2] can be read however few arguments the script gave.
  m.Method("SetFile", {Arg("vPath"), Arg("vContent", ""), Arg("vCharset", "")},
           [](Lib& lib, Args a) { return Variant(lib.SetFile(a[0], a[1], a[2])); });
  m.Method("DelFile", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.DelFile(a[0])); });
  m.Method("GetFile", {Arg("vPath"), Arg("vCharset", "")}, [](Lib& lib, Args a) { return lib.GetFile(a[0], a[1]); });
  m.Method("SetFolder", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.SetFolder(a[0])); });
  m.Method("DelFolder", {Arg("vPath")}, [](Lib& lib, Args a) { return Variant(lib.DelFolder(a[0])); });
  m.Method("GetFolders", {Arg("vPath"), Arg("vPre", "")}, [](Lib& lib, Args a) { return lib.GetFolders(a[0], a[1]); });
  m.Method("GetFiles", {Arg("vPath"), Arg("vPre", "")}, [](Lib& lib, Args a) { return lib.GetFiles(a[0], a[1]); });
  m.Method("Path", {Arg("str")}, [](Lib& lib, Args a) { return lib.Path(a[0]); });
  m.Method("GetFileExt", {Arg("Path")}, [](Lib& lib, Args a) { return lib.GetFileExt(a[0]); });
  m.Method("GetFileName", {Arg("Path")}, [](Lib& lib, Args a) { return lib.GetFileName(a[0]); });
  m.Method("GetSizeType", {Arg("s")}, [](Lib& lib, Args a) { return lib.GetSizeType(a[0]); });
}

}  // namespace vrel
