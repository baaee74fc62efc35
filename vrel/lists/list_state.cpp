/*
 * Keeps one list state per thread, built on first use.
 */
#include "vrel/lists/list_state.h"

namespace vrel {

ListState& ThreadListState() {
  thread_local ListState state;
  return state;
}

void ResetListColumns() { ThreadListState().columns.clear(); }

}  // namespace vrel
