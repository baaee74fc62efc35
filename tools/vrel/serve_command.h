// `vrel serve [options]`: serves a site folder over HTTP until SIGINT or SIGTERM.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vrel::tool {

extern const char* const kServeUsage;

// `args` are the words after "serve". The address to open goes to `out`, the access log and errors
// to `err`. Returns the exit status: 0 after a clean shutdown, 1 when the server could not start,
// 2 for bad usage.
int ServeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
