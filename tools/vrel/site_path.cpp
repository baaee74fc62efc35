/*
 * Compares the two paths as text only, so neither has to exist on disk and symbolic links are not
 * followed.
 */
#include "tools/vrel/site_path.h"

namespace vrel::tool {

std::optional<std::string> SitePathOf(const std::filesystem::path& site, const std::filesystem::path& file) {
  std::filesystem::path relative = file.lexically_relative(site);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  return "/" + relative.generic_string();
}

}  // namespace vrel::tool
