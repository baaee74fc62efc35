#include "vrel/admin/link_list.h"

#include <utility>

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
  link.label = std::move(parts[0]);
  link.raw_address = std::move(parts[1]);
  // Most addresses hold neither text; a byte search tells so without Replace's character walk.
  link.address = link.raw_address.find(kProtectedColon) == std::string::npos
                     ? link.raw_address
                     : Replace(link.raw_address, kProtectedColon, ":");
  if (javascript_links && link.address.find("JAVASCRIPT") != std::string::npos) {
    link.address = Replace(link.address, "JAVASCRIPT", "javascript:;");
  }
  return link;
}

}  // namespace vrel
