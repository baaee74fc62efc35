/*
 * Turns a link as typed on a page into a path, query and fragment of the site, and writes relative
 * links between output files. ResolveSiteLink encodes the link, resolves it against the page's
 * address and keeps the result only when the host is the same. RelativeLink splits both names with
 * Steps, drops the folders they share and climbs out of the rest.
 */
#include "vrel/publish/site_address.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <filesystem>
#include <vector>

#include "vrel/frame/host/encoding.h"

namespace vrel::publish {
namespace {

// Where no origin is given: a host that no real link names.
constexpr std::string_view kNoOrigin = "http://site.invalid";

// Poco gives the scheme's default port when none is written, so port 80 spelled out still matches
// plain http, while https (443) does not.
bool SameHost(const Poco::URI& a, const Poco::URI& b) {
  bool web = (a.getScheme() == "http" || a.getScheme() == "https");
  return web && Poco::icompare(a.getHost(), b.getHost()) == 0 && a.getPort() == b.getPort();
}

std::vector<std::string> Steps(std::string_view file) {
  std::vector<std::string> steps;
  for (const std::filesystem::path& step : std::filesystem::path(file).lexically_normal()) {
    if (!step.empty() && step != "/") steps.push_back(step.string());
  }
  return steps;
}

}  // namespace

std::optional<SiteAddress> ResolveSiteLink(std::string_view page_path, std::string_view href,
                                           std::string_view charset, std::string_view origin) {
  if (href.empty() || href.front() == '#') return std::nullopt;
  size_t query = href.find_first_of("?#");
  std::string typed = PercentEncodeNonAscii(href.substr(0, query), "utf-8");
  if (query != std::string_view::npos) typed += PercentEncodeNonAscii(href.substr(query), charset);
  try {
    Poco::URI base(std::string(origin.empty() ? kNoOrigin : origin));
    base.setPath(std::string(page_path));
    Poco::URI uri(base);
    // Poco reads a reference that starts with "//" as a path; a browser reads a host there.
    uri.resolve(typed.starts_with("//") ? base.getScheme() + ":" + typed : typed);
    if (!SameHost(uri, base)) return std::nullopt;
    const std::string& path = uri.getPath();
    SiteAddress address{path.empty() ? std::string("/") : path, uri.getRawQuery(), std::nullopt};
    // Cut from the typed text to stay raw. "a.asp#" gives an empty fragment, "a.asp" gives none.
    if (size_t hash = typed.find('#'); hash != std::string::npos) address.fragment = typed.substr(hash + 1);
    return address;
  } catch (const Poco::Exception&) {
    return std::nullopt;
  }
}

std::string RelativeLink(std::string_view from, std::string_view to) {
  std::vector<std::string> from_steps = Steps(from), to_steps = Steps(to);
  if (!from_steps.empty()) from_steps.pop_back();  // the folder of `from`
  size_t common = 0;
  // Stops before the last step of `to`, which is the file and must stay in the link: from
  // "a/b.html" to "a" gives "../a", not an empty link.
  while (common < from_steps.size() && common + 1 < to_steps.size() && from_steps[common] == to_steps[common]) {
    ++common;
  }
  std::string link;
  for (size_t i = common; i < from_steps.size(); ++i) link += "../";
  for (size_t i = common; i < to_steps.size(); ++i) {
    std::string step;
    // ":" too, so that a first step never reads as a scheme.
    Poco::URI::encode(to_steps[i], "?#%;:@&=+$,[]!'()* \"<>\\^`{|}", step);
    link += step + (i + 1 < to_steps.size() ? "/" : "");
  }
  return link;
}

}  // namespace vrel::publish
