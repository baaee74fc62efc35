// `vrel run [options] PAGE...`: runs page scripts of a site on the in-memory host.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vrel::tool {

extern const char* const kRunUsage;

// `args` are the words after "run"; "--help" alone prints the usage on `out`. The bodies go to `out` as a browser receives them; errors to
// `err`. Returns the exit status: 0, 1 when a page failed with a script error, 2 for bad usage.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
