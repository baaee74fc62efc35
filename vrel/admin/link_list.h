// Link lists: ";"-separated items of a label, ":" and an address, as the guide links, the navigation
// links and the session menus of the administration page hold them.
//
// Because the items are split at ":", every "http://" is first written "http：//" (full-width
// colon) and turned back in each address; only that exact text is protected, so an "https://" or
// "ftp://" address is cut at its colon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrel {

// The list with every "http://" protected; callers store it back where the list came from.
std::string ProtectLinkList(std::string_view list);

struct LinkItem {
  std::string label;
  std::string raw_address;  // as in the protected list
  std::string address;      // colons restored
};

// The items of a protected list, unparsed; an empty list has none.
std::vector<std::string> LinkListItems(std::string_view protected_list);

// One item. With `javascript_links`, "JAVASCRIPT" in the address becomes "javascript:;" (a link that
// does nothing). An item without ":" raises 9 (subscript out of range).
LinkItem ParseLinkItem(std::string_view item, bool javascript_links);

}  // namespace vrel
