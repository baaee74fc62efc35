// The file-system object of a Lib (its Fso property): existence tests, folders, files.
//
// Paths are Windows-form physical paths ("z:\var\www\a.txt"), mapped onto POSIX folders through the
// drive map (vrel/base/drive_map.h). A path on no mapped drive names nothing: the tests answer false
// and the other operations raise ScriptError 76 (path not found). Failures of the operating system
// raise ScriptError with the classic number (53 file not found, 58 file exists, 70 permission
// denied, 76 path not found) and a description naming the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrel/base/object.h"

namespace vrel {

// The names in one folder, each list in name order (byte order of the UTF-8 text).
struct FolderListing {
  std::vector<std::string> SubFolders;
  std::vector<std::string> Files;
};

class FileSystemObject : public Object {
 public:
  std::string TypeName() const override { return "FileSystemObject"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  bool FileExists(std::string_view path) const;
  bool FolderExists(std::string_view path) const;
  // Without `force`, an item without write permission is not removed (70) and, for a folder,
  // nothing of it is removed; a folder goes with everything inside it.
  void DeleteFile(std::string_view path, bool force = false) const;
  void DeleteFolder(std::string_view path, bool force = false) const;
  // One level: the parent must exist (76); an existing item of that name raises 58.
  void CreateFolder(std::string_view path) const;
  FolderListing GetFolder(std::string_view path) const;
};

// The POSIX path of a Windows-form physical path, or ScriptError 76 when no mapped drive covers it.
std::string PosixFilePath(std::string_view physical_path);

}  // namespace vrel
