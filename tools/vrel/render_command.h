// `vrel render --site DIR --out DIR [options] URL...`: publishes pages of a site as static files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vrel::tool {

extern const char* const kRenderUsage;

// `args` are the words after "render". Each written page is listed on `out`, each failure on
// `err`. Returns the exit status: 0, 1 when a page failed, 2 for bad usage.
int RenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
