// The components a JScript source creates by name: the literal ProgIDs it passes to
// Server.CreateObject("...") or new ActiveXObject("..."), with their lines.
//
// Only a string literal standing alone as the argument counts: a name built at run time cannot be
// known without running the page. Comments, strings and regular-expression literals are skipped,
// so a call in a comment or in text written to the browser names nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct CreatedProgId {
  std::string progid;
  int line = 0;  // lines from the start of the code, from 0
};

std::vector<CreatedProgId> CreatedProgIds(std::string_view code);

}  // namespace vrel
