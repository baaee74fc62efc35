// `vrel check [--site DIR] [PAGE...]`: compiles pages and their includes without running them and
// lists every problem as "FILE:LINE: message".
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vrel::tool {

extern const char* const kCheckUsage;

// `args` are the words after "check". Problems and the summary go to `out`, usage errors to `err`.
// Returns the exit status: 0 when nothing is wrong, 1 when something is, 2 for bad usage.
int CheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vrel::tool
