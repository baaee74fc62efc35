// Where a file given on the command line stands in a site: its site path ("/inc/config.asp").
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vrel::tool {

// The site path of `file` in the site folder `site` (both as the user wrote them, made absolute
// the same way), or nullopt when it lies outside the site or is the site folder itself.
std::optional<std::string> SitePathOf(const std::filesystem::path& site, const std::filesystem::path& file);

}  // namespace vrel::tool
