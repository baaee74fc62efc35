// Links read as addresses of one site, and the relative links between files of the output folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrel::publish {

struct SiteAddress {
  std::string path;       // decoded site path ("/news/list.asp"); may still hold ".." or NUL steps
  std::string raw_query;  // as a browser sends it, without "?"
  std::optional<std::string> fragment;  // raw, without "#"
};

// The site address `href` stands for on the page at site path `page_path`, or nullopt when it is
// no address of the site: another scheme (mailto:, javascript:), another host, only a fragment, an
// empty link (the page itself) or a link that does not parse. `charset` is the page's: a browser
// sends the query of a link in it (the path in UTF-8). `origin` ("http://www.example.com") is the
// site's own host, so absolute links to it count as the site's; "" for none.
std::optional<SiteAddress> ResolveSiteLink(std::string_view page_path, std::string_view href,
                                           std::string_view charset, std::string_view origin);

// The link from the file `from` to the file `to`, both relative to one folder ("news/a.html",
// "index.html" gives "../index.html"), each step percent-encoded where a link needs it.
std::string RelativeLink(std::string_view from, std::string_view to);

}  // namespace vrel::publish
