// ListColumns and ListRows: the simple record list's per-thread column templates and rows.
// ListColumns is emptied by Lib creation.
#pragma once

#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

struct ListState {
  std::vector<Variant> columns;
  Variant rows;
};

ListState& ThreadListState();
void ResetListColumns();

}  // namespace vrel
