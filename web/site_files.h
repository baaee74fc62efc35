// How the web host treats a path of the site: a page script to run, a static file to send, or a
// file that is never served; and the content type of a static file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel::web {

enum class PathKind {
  kPage,     // a page script: runs through the automation layer
  kStatic,   // sent as it stands
  kHidden,   // never served: answered as if it did not exist
  kInvalid,  // not a clean site path (".." steps, a NUL, a backslash)
};

struct SiteRules {
  // The site's data folder (databases and the like), relative to the root, never served.
  std::string data_folder = "data";
  // Folders whose ".js" files are client scripts, sent as they stand; every other ".js" file is a
  // page script. A folder matches at any depth ("/admin/images/func.js").
  std::vector<std::string> asset_folders = {"images", "css", "js", "skin", "templates", "fckeditor", "editor"};
  // Folders of include files, pages' building blocks that are never requested on their own; a
  // folder matches at any depth ("/templates/inc/top.html").
  std::vector<std::string> include_folders = {"inc", "include", "includes"};
};

// What a folder's address ("/news/") serves, the first of them that exists.
inline constexpr const char* kDefaultDocuments[] = {"default.asp", "index.asp", "index.html", "index.htm"};

// `path`: the decoded path of the request ("/admin/news.asp"). Names compare without regard to case,
// as they did on the classic server, so "/NEWS.ASP" cannot slip past a rule.
PathKind ClassifyPath(std::string_view path, const SiteRules& rules);

// "text/css", "image/gif", ...; "application/octet-stream" for an unknown extension.
std::string ContentTypeOf(std::string_view path);

}  // namespace vrel::web
