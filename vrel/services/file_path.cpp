/*
 * Turns the paths that pages pass into physical ones and creates missing folders.
 * CreateFolderChain sends its input through ResolvePath, takes the mapped site root off the result
 * and then walks the remaining parts, appending each to that root.
 */
#include "vrel/services/file_path.h"

#include <exception>
#include <vector>

#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/services/file_system.h"

namespace vrel {

std::string ResolvePath(std::string_view path) {
  std::string p = Replace(Replace(path, "/", "\\"), "\\\\", "\\");
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.find(":\\") == std::string::npos) p = HostServer().MapPath(p);
  return Replace(p, "/", "\\");
}

bool CreateFolderChain(std::string_view path, bool is_file_path) {
  std::string root;
  std::vector<std::string> parts;
  try {
    std::string p = ResolvePath(path);
    root = HostServer().MapPath("/");
    p = Replace(Replace(p, root, ""), "/", "\\");
    parts = Split(p, "\\");
  } catch (const std::exception&) {
    return false;
  }
  std::ptrdiff_t last = static_cast<std::ptrdiff_t>(parts.size()) - 1;
  if (is_file_path) --last;
  // With the root removed, "\a\b" splits into "", "a" and "b", so part 0 is the empty text before
  // the first backslash and is skipped. The whole chain is checked before the first folder is
  // made.
  for (std::ptrdiff_t i = 1; i <= last; ++i) {
    if (parts[i] == "." || parts[i] == "..") return false;
  }
  FileSystemObject fso;
  bool ok = true;
  std::string current = root;
  // A failed level does not stop the walk: the later levels are tried and fail in turn.
  for (std::ptrdiff_t i = 1; i <= last; ++i) {
    current += "\\" + parts[i];
    try {
      if (!fso.FolderExists(current)) fso.CreateFolder(current);
    } catch (const std::exception&) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace vrel
