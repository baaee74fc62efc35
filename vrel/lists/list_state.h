// The list classes' per-thread state: the simple record list's column definitions (ListColumns) and
// last fetched rows (ListRows), and Lib_Record1's ordering entries (OrderList).
//
// It is shared by every list object of the thread and outlives a page run; Lib creation empties
// ListColumns (ResetListColumns). No lock guards it: a thread runs one page at a time.
#pragma once

#include <string>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

// One column of the simple record list, as Lib_Record.Item defines it.
struct ListColumn {
  std::string title;       // "$this" already replaced
  std::string cell;        // template whose placeholders List fills per row
  std::string attributes;  // for the th and td tags: "" or text with a leading blank
};

// One ordering entry of Lib_Record1: column in lower case, direction in upper case, both trimmed.
struct OrderEntry {
  std::string column;
  std::string direction;
};

struct ListState {
  // The definitions in Item order. (The classic list kept an unused slot 0 in front; it holds
  // nothing, so it is not stored.)
  std::vector<ListColumn> columns;
  Variant rows;  // the rows array of the last Lib_Record.Query that found rows
  // Entries 0 to an object's m_OrdUbound are that object's; size() is the capacity.
  std::vector<OrderEntry> order;
};

ListState& ThreadListState();
void ResetListColumns();

}  // namespace vrel
