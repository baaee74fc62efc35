// The demo site's front page, run as a page script on the in-memory host over a fresh copy of the
// site (its database is made on the first run).
#include <gtest/gtest.h>

#include <string>

#include "tests/data/db_fixture.h"
#include "vrel/text/pinyin_database.h"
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

TEST(FrontPageTest, TheArticleTitleIsSpelledFromThePinyinDatabase) {
  testing::DemoSite site;
  auto page = site.Get("/index.asp", "id=7");
  ASSERT_FALSE(page.failure) << page.failure->Text();
  EXPECT_NE(page.result.body.find("<span class=\"slug\"></span>"), std::string::npos);  // no database yet
  WritePinyinDatabase(site.root() + "/data/pinyin.db", {{"qi", "期"}, {"di", "第"}});
  page = site.Get("/index.asp", "id=7");
  ASSERT_FALSE(page.failure) << page.failure->Text();
  const size_t slug = page.result.body.find("<span class=\"slug\">");
  ASSERT_NE(slug, std::string::npos);
  const std::string text = page.result.body.substr(slug, page.result.body.find("</span>", slug) - slug);
  EXPECT_NE(text.find("di"), std::string::npos) << text;
  EXPECT_NE(text.find("7"), std::string::npos) << text;
  EXPECT_NE(text.find("qi"), std::string::npos) << text;
}

// The line of a front page that holds the article text (the fixtures' texts have no line breaks).
std::string ArticleBody(const std::string& page) {
  const size_t start = page.find("<div class=\"body\">");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find('\n', start) - start);
}

TEST(FrontPageTest, ArticlesLinkTheSiteKeywords) {
  testing::DemoSite site;
  const std::string db = site.root() + "/data/vrelpad.db";
  const std::string link = "<a href=\"index.asp\" style=\"font-weight:bold;color:red;\">演示站点</a>";
  // The key table is made on the first run, and found again on later ones (not made twice).
  for (const char* query : {"", "id=7", "id=300"}) {
    auto page = site.Get("/index.asp", query);
    ASSERT_FALSE(page.failure) << page.failure->Text();
    std::string body = ArticleBody(page.result.body);
    EXPECT_NE(body.find("这是" + link + "自动生成"), std::string::npos) << query << body;
  }
  const std::string keywords = testing::SqliteRows(db, "select count(*) from vp_key");
  EXPECT_NE(keywords, "0");
  // Only the article text is linked, once: not the notice, which holds the keyword too.
  auto page = site.Get("/index.asp");
  EXPECT_NE(page.result.body.find("本站为 vrelpad 的演示站点，"), std::string::npos);
  EXPECT_EQ(page.result.body.find(link), page.result.body.rfind(link));
  // A database made before the table existed gets it.
  testing::SqliteExec(db, "drop table vp_key");
  page = site.Get("/index.asp");
  ASSERT_FALSE(page.failure) << page.failure->Text();
  EXPECT_EQ(testing::SqliteRows(db, "select count(*) from vp_key"), keywords);
  EXPECT_NE(ArticleBody(page.result.body).find(link), std::string::npos);
}

TEST(FrontPageTest, LongArticlesArePagedWithABar) {
  testing::DemoSite site;
  auto first = site.Get("/index.asp");
  ASSERT_FALSE(first.failure) << first.failure->Text();
  EXPECT_EQ(first.result.body.find("<div class=\"page\">"), std::string::npos);  // a one-page article
  // Three paragraphs each wider than a page (1000 columns): one page each.
  std::string filler;
  for (int i = 0; i < 250; ++i) filler += "正文";
  std::string content;
  for (int k = 1; k <= 3; ++k) content += "<p>第" + std::to_string(k) + "段，内容管理系统" + filler + "</p>";
  testing::SqliteExec(site.root() + "/data/vrelpad.db",
                      "insert into vp_news (classid, title, style, content, hits, addtime) values "
                      "(1, '长文章', '11', '" + content + "', 0, '2026-01-01 00:00:00')");
  const std::string keyword =
      "<a href=\"https://github.com/vrelpad\" target=\"_blank\" style=\"font-weight:bold;color:blue;\">"
      "内容管理系统</a>";
  struct Case {
    const char* query;
    int shown;  // the paragraph, and the page marked current
    const char* next;
  } cases[] = {
      {"id=301", 1, "p=2"},
      {"id=301&p=2", 2, "p=3"},
      {"id=301&p=3", 3, "p=3"},
      {"id=301&p=9", 3, "p=3"},  // beyond the last page: the last
      {"", 1, "p=2"},            // the newest article, without an id in the request
  };
  for (const Case& c : cases) {
    auto page = site.Get("/index.asp", c.query);
    ASSERT_FALSE(page.failure) << page.failure->Text();
    std::string body = ArticleBody(page.result.body);
    for (int k = 1; k <= 3; ++k) {
      const bool here = body.find("<p>第" + std::to_string(k) + "段，" + keyword) != std::string::npos;
      EXPECT_EQ(here, k == c.shown) << c.query << " paragraph " << k;
    }
    EXPECT_EQ(body.find("page-break-after"), std::string::npos) << c.query;
    const std::string n = std::to_string(c.shown);
    EXPECT_NE(body.find("</p><div class=\"page\"><a>" + n + "/3</a>"), std::string::npos) << c.query << body;
    EXPECT_NE(body.find("<a href=\"index.asp?id=301&p=" + n + "\" class=\"current\">" + n + "</a>"),
              std::string::npos)
        << c.query;
    EXPECT_NE(body.find("<a href=\"index.asp?id=301&" + std::string(c.next) + "\">Next ></a>"), std::string::npos)
        << c.query;
  }
}

}  // namespace
}  // namespace vrel
