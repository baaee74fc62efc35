#include "vrel/admin/link_list.h"

#include "vrel/base/error.h"
#include "vrel/base/text.h"

namespace vrel {
namespace {

constexpr std::string_view kProtectedColon = "：";  // U+FF1A

}  // namespace

std::string ProtectLinkList(std::string_view list) { return Replace(list, "http://", "http：//"); }

std::vector<std::string> LinkListItems(std::string_view protected_list) { return Split(protected_list, ";"); }

LinkItem ParseLinkItem(std::string_view item, bool javascript_links) {
  std::vector<std::string> parts = Split(item, ":");
  if (parts.size() < 2) Raise(err::kSubscriptOutOfRange);
  LinkItem link;
  link.label = parts[0];
  link.raw_address = parts[1];
  link.address = Replace(link.raw_address, kProtectedColon, ":");
  if (javascript_links) link.address = Replace(link.address, "JAVASCRIPT", "javascript:;");
  return link;
}

}  // namespace vrel
