// The member table of Lib's Fso companion: existence tests, deletes and one-level folder creation
// on physical paths (Lib.Path gives one for a site path).
#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"
#include "vrel/services/file_system.h"

namespace vrel {

const MemberTable& FileSystemObjectTable() {
  static const MemberTable table = [] {
    MemberList<FileSystemObject> m;
    m.Method("FileExists", {Arg("FileSpec")},
             [](FileSystemObject& f, Args a) { return Variant(f.FileExists(a[0].ToString())); });
    m.Method("FolderExists", {Arg("FolderSpec")},
             [](FileSystemObject& f, Args a) { return Variant(f.FolderExists(a[0].ToString())); });
    m.Procedure("DeleteFile", {Arg("FileSpec"), Arg("Force", false)},
                [](FileSystemObject& f, Args a) { f.DeleteFile(a[0].ToString(), a[1].ToBool()); });
    m.Procedure("DeleteFolder", {Arg("FolderSpec"), Arg("Force", false)},
                [](FileSystemObject& f, Args a) { f.DeleteFolder(a[0].ToString(), a[1].ToBool()); });
    m.Procedure("CreateFolder", {Arg("Path")}, [](FileSystemObject& f, Args a) { f.CreateFolder(a[0].ToString()); });
    return MemberTable("FileSystemObject", m.Take());
  }();
  return table;
}

Variant FileSystemObject::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return FileSystemObjectTable().Invoke(*this, name, kind, args);
}

}  // namespace vrel
