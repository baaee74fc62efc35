// The demo site's front page, run as a page script on the in-memory host over a fresh copy of the
// site (its database is made on the first run).
#include <gtest/gtest.h>

#include <string>

#include "tests/site/demo_site.h"

namespace vrel {
namespace {

TEST(FrontPageTest, TheTemplateIsFilledFromItsBlocksConditionsAndIncludes) {
  testing::DemoSite site;
  auto page = site.Get("/index.asp");
  ASSERT_FALSE(page.failure) << page.failure->Text();
  const std::string& body = page.result.body;
  // Includes, from the marker and from the include comment, with their links rewritten.
  EXPECT_NE(body.find("<div id=\"top\">"), std::string::npos);
  EXPECT_NE(body.find("src=\"/templates/images/logo.gif\""), std::string::npos);
  EXPECT_NE(body.find("<div id=\"foot\">"), std::string::npos);
  EXPECT_NE(body.find("href=\"/templates/css/front.css\""), std::string::npos);
  EXPECT_NE(body.find("src=\"/templates/js/front.js\""), std::string::npos);
  // Blocks: the five newest news in the list (num='5') and the newest as the article.
  EXPECT_NE(body.find("<a href=\"index.asp?id=300\">"), std::string::npos);
  EXPECT_NE(body.find("<a href=\"index.asp?id=296\">"), std::string::npos);
  EXPECT_EQ(body.find("<a href=\"index.asp?id=295\">"), std::string::npos);
  EXPECT_NE(body.find("（第300期）</h1>"), std::string::npos);
  EXPECT_NE(body.find("<div class=\"body\"><p>"), std::string::npos);  // the content's own markup
  // The condition takes its then-branch.
  EXPECT_NE(body.find("本站为 vrelpad 的演示站点"), std::string::npos);
  EXPECT_EQ(body.find("暂无公告"), std::string::npos);
  for (const char* left : {"<vrelpad", "</vrelpad>", "<if ", "</if>", "<else>", "{file:", "{site:", "[field:",
                           "#include"}) {
    EXPECT_EQ(body.find(left), std::string::npos) << left;
  }
  // The chosen article follows the request, from the cached template; a missing one says so.
  auto second = site.Get("/index.asp", "id=7");
  ASSERT_FALSE(second.failure) << second.failure->Text();
  EXPECT_NE(second.result.body.find("（第7期）</h1>"), std::string::npos);
  auto missing = site.Get("/index.asp", "id=9999");
  ASSERT_FALSE(missing.failure) << missing.failure->Text();
  EXPECT_NE(missing.result.body.find("这条新闻不存在"), std::string::npos);
}

}  // namespace
}  // namespace vrel
