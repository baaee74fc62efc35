// Path resolution for the file members: site paths and physical paths to one physical form, and
// folder chains built below the site root.
//
//   ResolvePath("images/a.gif")   -> Server.MapPath of it, e.g. "Z:\srv\site\images\a.gif"
//   ResolvePath("D:/data//x/")    -> "D:\data\x" (a path with ":\" is physical and is not mapped)
//
// Both need a running page (the host's Server). ResolvePath raises the host's error when a site path
// would leave the site root; CreateFolderChain absorbs every error into its result.
#pragma once

#include <string>
#include <string_view>

namespace vrel {

// Backslash separators, doubled ones made single in one pass, one final backslash dropped; a path
// without ":\" is a site path and goes through Server.MapPath.
std::string ResolvePath(std::string_view path);

// Creates the folders of `path` that are missing, below the site root (Server.MapPath("/")), each
// level in turn; with `is_file_path` the last part is a file name and is not created. A physical
// path outside the site has its drive dropped and the rest created under the site root. A chain
// with a "." or ".." part is refused whole, so that no folder is ever made outside the site.
// True when no error occurred.
bool CreateFolderChain(std::string_view path, bool is_file_path);

}  // namespace vrel
