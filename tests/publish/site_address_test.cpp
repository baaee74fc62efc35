// Links read as addresses of the site, and relative links between published files.
#include "vrel/publish/site_address.h"

#include <gtest/gtest.h>

namespace vrel::publish {
namespace {

// Turns a link found on a page into an address within the site, and an output file pair into a
// relative link. Resolved flattens the result of ResolveSiteLink into one string, path, then
// query, then fragment, with "none" for a link that is no address of the site, so that the cases
// can be plain tables.
std::string Resolved(std::string_view page, std::string_view href, std::string_view charset = "gbk",
                     std::string_view origin = "") {
  std::optional<SiteAddress> a = ResolveSiteLink(page, href, charset, origin);
  if (!a) return "none";
  return a->path + (a->raw_query.empty() ? "" : "?" + a->raw_query) + (a->fragment ? "#" + *a->fragment : "");
}

TEST(SiteAddressTest, ResolvesLinksOfAPageWithinTheSiteOnly) {
  // Links are resolved against the page's folder: "../index.asp" on /news/list.asp gives
  // /index.asp. Encoded dots (%2e%2e) climb like plain ones.
  struct Case {
    const char* page;
    const char* href;
    const char* address;
  } cases[] = {
      {"/news/list.asp", "show.asp?id=5", "/news/show.asp?id=5"},
      {"/news/list.asp", "../index.asp", "/index.asp"},
      {"/news/list.asp", "/about.asp#team", "/about.asp#team"},
      {"/news/list.asp", "?p=2", "/news/list.asp?p=2"},
      {"/news/list.asp", "./", "/news/"},
      {"/index.asp", "/../../etc/passwd", "/etc/passwd"},  // the root is as far up as a link goes
      {"/news/list.asp", "%2e%2e/%2e%2e/etc/x", "/etc/x"},
      {"/index.asp", "http://other.example/x.asp", "none"},
      {"/index.asp", "//other.example/x.asp", "none"},
      {"/index.asp", "mailto:a@example.com", "none"},
      {"/index.asp", "javascript:void(0)", "none"},
      {"/index.asp", "#top", "none"},
      {"/index.asp", "", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolved(c.page, c.href), c.address) << c.page << " " << c.href;
}

TEST(SiteAddressTest, SendsTheQueryInThePagesCharsetAndKnowsTheSitesOwnHost) {
  // The two characters take two bytes each in GBK and three each in UTF-8. The path, unlike the
  // query, stays unencoded.
  EXPECT_EQ(Resolved("/index.asp", "list.asp?key=新闻"), "/list.asp?key=%D0%C2%CE%C5");
  EXPECT_EQ(Resolved("/index.asp", "list.asp?key=新闻", "utf-8"), "/list.asp?key=%E6%96%B0%E9%97%BB");
  EXPECT_EQ(Resolved("/index.asp", "新闻/list.asp"), "/新闻/list.asp");
  // Host names compare without regard to case, but another port is another site.
  EXPECT_EQ(Resolved("/index.asp", "http://www.example.com/a.asp", "gbk", "http://WWW.example.com"), "/a.asp");
  EXPECT_EQ(Resolved("/index.asp", "http://www.example.com:81/a.asp", "gbk", "http://www.example.com"), "none");
}

TEST(SiteAddressTest, RelativeLinksBetweenFilesOfTheOutput) {
  EXPECT_EQ(RelativeLink("index.html", "news_id-5.html"), "news_id-5.html");
  EXPECT_EQ(RelativeLink("news/list.html", "index.html"), "../index.html");
  // The shared folder news/ is dropped, leaving one step up.
  EXPECT_EQ(RelativeLink("news/a/list.html", "news/b/c.html"), "../b/c.html");
  EXPECT_EQ(RelativeLink("index.html", "index.html"), "index.html");
  EXPECT_EQ(RelativeLink("a.html", "新闻/x y.html"), "%E6%96%B0%E9%97%BB/x%20y.html");
  // A bare "c:" at the start would be read as a URL scheme, so the colon is encoded.
  EXPECT_EQ(RelativeLink("a.html", "c:d.html"), "c%3Ad.html");
}

}  // namespace
}  // namespace vrel::publish
