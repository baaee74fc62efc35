// The components a JScript source creates by name: the literal ProgIDs it passes to
// Server.CreateObject("...") or new ActiveXObject("..."), with their lines.
//
// Only a string literal standing alone as the argument counts: a name built at run time cannot be
// known without running the page. Comments, strings and regular-expression literals are skipped,
// so a call in a comment or in text written to the browser names nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vrel/automation/jscript_tokens.h"

namespace vrel {

struct CreatedProgId {
  std::string progid;
  int line = 0;  // lines from the start of the code, from 0
};

std::vector<CreatedProgId> CreatedProgIds(std::string_view code);

// The creation by a literal ProgID that the significant tokens start with at `k`
// (Server.CreateObject("P"), ActiveXObject("P") with or without its "new"): the ProgID as
// written and the index just past the call's ")". Server's members match in any letter case.
struct ProgIdCreation {
  std::string_view progid;
  size_t end = 0;
};
std::optional<ProgIdCreation> ProgIdCreationAt(const std::vector<JscriptToken>& significant, size_t k);

}  // namespace vrel
