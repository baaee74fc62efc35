// The demo administration site, page by page on the in-memory host: the first run, logging in,
// the news list with search and paging, editing with a title style, adding and deleting.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/site/demo_site.h"

namespace vrel {
namespace {

using testing::DemoSite;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void ExpectOk(const DemoSite::Outcome& page) {
  ASSERT_FALSE(page.failure) << page.failure->Text();
}

// Logs the demo administrator in (the account of the configuration include).
void LogIn(DemoSite& site) {
  DemoSite::Outcome page = site.Post("/login.asp", "act=login", {{"username", "admin"}, {"password", "vrelpad"}});
  ExpectOk(page);
  ASSERT_EQ(page.result.location, "news.asp") << page.result.body;
}

TEST(DemoSiteTest, TheFirstRunCreatesAndSeedsTheDatabaseOnce) {
  DemoSite site;
  DemoSite::Outcome page = site.Get("/login.asp");
  ExpectOk(page);
  EXPECT_TRUE(std::filesystem::exists(site.root() + "/data/vrelpad.db"));
  EXPECT_NE(page.result.body.find("<form id=\"frmlogin\""), std::string::npos) << page.result.body;
  EXPECT_NE(page.result.body.find("charset=gbk"), std::string::npos);

  // Counts and the stored password, read through a page of the site's own library.
  std::filesystem::path probe = site.root() + "/probe.asp";
  std::filesystem::remove(probe);
  {
    std::FILE* f = std::fopen(probe.c_str(), "w");
    std::fputs(
        "<!--#include file=\"inc/config.asp\"--><%"
        "Response.Write(lib.Count('{pre}news.id') + ' ' + lib.Count('{pre}class.id') + ' ' +"
        " lib.Count('{pre}news.id', 'classid=2') + ' ');"
        "var rs = lib.Query(\"select password from {pre}admin where username='admin'\");"
        "Response.Write(rs('password') + ' ' + lib.MD5('vrelpad', 'vrelpad-admin'));%>",
        f);
    std::fclose(f);
  }
  DemoSite::Outcome counts = site.Get("/probe.asp");
  ExpectOk(counts);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(counts.result.body, m, std::regex("(\\d+) 3 (\\d+) ([0-9a-f]{32}) ([0-9a-f]{32})")))
      << counts.result.body;
  EXPECT_EQ(m[1], "300");
  EXPECT_EQ(m[2], "100");
  EXPECT_EQ(m[3], m[4]);  // the salted digest, never the password itself

  // A second run finds the database and leaves it as it is.
  auto size = std::filesystem::file_size(site.root() + "/data/vrelpad.db");
  ExpectOk(site.Get("/login.asp"));
  EXPECT_EQ(std::filesystem::file_size(site.root() + "/data/vrelpad.db"), size);

  // Deleting the file starts again, also while the host keeps running.
  std::filesystem::remove(site.root() + "/data/vrelpad.db");
  ExpectOk(site.Get("/login.asp"));
  DemoSite::Outcome reseeded = site.Get("/probe.asp");
  ExpectOk(reseeded);
  EXPECT_EQ(reseeded.result.body.substr(0, 10), "300 3 100 ");
}

TEST(DemoSiteTest, LogInChecksThePasswordAndFillsTheSessionMenus) {
  DemoSite site;
  // Without a user the administration pages send the browser to the log-in page.
  EXPECT_EQ(site.Get("/news.asp").result.location, "login.asp");
  EXPECT_EQ(site.Get("/news_edit.asp", "id=1").result.location, "login.asp");

  DemoSite::Outcome wrong =
      site.Post("/login.asp", "act=login", {{"username", "admin"}, {"password", "wrong"}});
  ExpectOk(wrong);
  EXPECT_EQ(wrong.result.location, "");
  EXPECT_NE(wrong.result.body.find("用户名或密码错误"), std::string::npos);
  DemoSite::Outcome quote = site.Post("/login.asp", "act=login", {{"username", "x' or '1'='1"}, {"password", "x"}});
  ExpectOk(quote);
  EXPECT_EQ(quote.result.location, "");

  LogIn(site);
  DemoSite::Outcome list = site.Get("/news.asp");
  ExpectOk(list);
  const std::string& body = list.result.body;
  EXPECT_NE(body.find("欢迎你，admin"), std::string::npos);
  EXPECT_NE(body.find("<ul id=\"diymenu\"><li><a href=\"news.asp\">新闻列表</a></li>"), std::string::npos) << body;
  EXPECT_NE(body.find("<ul id=\"sysmenu\">"), std::string::npos);

  DemoSite::Outcome out = site.Get("/login.asp", "act=logout");
  EXPECT_EQ(out.result.location, "login.asp");
  EXPECT_EQ(site.Get("/news.asp").result.location, "login.asp");
}

TEST(DemoSiteTest, TheListPagesSearchesAndDeletesThroughTheAjaxLink) {
  DemoSite site;
  LogIn(site);
  DemoSite::Outcome first = site.Get("/news.asp");
  ExpectOk(first);
  EXPECT_EQ(Count(first.result.body, "<tr id=\"record"), 20u);
  EXPECT_NE(first.result.body.find("<tr id=\"record300\">"), std::string::npos);
  EXPECT_NE(first.result.body.find("ajaxdel('news.asp?ajax=true&act=del&id=300','record300')"), std::string::npos);
  EXPECT_NE(first.result.body.find("<div class=\"page\">"), std::string::npos);
  EXPECT_NE(first.result.body.find("<div id=\"msgsearch\">"), std::string::npos);

  DemoSite::Outcome second = site.Get("/news.asp", "p=2");
  ExpectOk(second);
  EXPECT_NE(second.result.body.find("<tr id=\"record280\">"), std::string::npos);
  EXPECT_EQ(second.result.body.find("<tr id=\"record300\">"), std::string::npos);

  // A Chinese key (decoded from the GBK form) finds the 40 titles that hold it, across two pages;
  // the page bar carries the key in GBK.
  DemoSite::Outcome found = site.Post("/news.asp", "", {{"key", "安全更新"}});
  ExpectOk(found);
  EXPECT_EQ(Count(found.result.body, "<tr id=\"record"), 20u);
  EXPECT_EQ(Count(found.result.body, "安全更新（第"), 20u);
  EXPECT_NE(found.result.body.find("key=%B0%B2%C8%AB%B8%FC%D0%C2&p=2"), std::string::npos);
  DemoSite::Outcome page2 = site.Get("/news.asp", "key=%B0%B2%C8%AB%B8%FC%D0%C2&p=2");
  ExpectOk(page2);
  EXPECT_EQ(Count(page2.result.body, "安全更新（第"), 20u);
  EXPECT_NE(page2.result.body.find("<tr id=\"record51\">"), std::string::npos);
  EXPECT_NE(page2.result.body.find("<a>40/2</a>"), std::string::npos);
  DemoSite::Outcome none = site.Post("/news.asp", "", {{"key", "没有'这个"}});
  ExpectOk(none);
  EXPECT_NE(none.result.body.find("No Data"), std::string::npos);

  // The ajax delete answers with a bare fragment and removes the row.
  DemoSite::Outcome del = site.Get("/news.asp", "ajax=true&act=del&id=300");
  ExpectOk(del);
  EXPECT_EQ(del.result.body, "ok");
  EXPECT_EQ(site.Get("/news.asp").result.body.find("<tr id=\"record300\">"), std::string::npos);
  // An id that is not a whole number is refused (it comes as 0), and deletes nothing.
  EXPECT_EQ(site.Get("/news.asp", "ajax=true&act=del&id=1%20or%201=1").result.body, "删除失败");
  EXPECT_NE(site.Get("/news.asp").result.body.find("<tr id=\"record299\">"), std::string::npos);
}

TEST(DemoSiteTest, EditingKeepsChineseTextAndTheTitleStyle) {
  DemoSite site;
  LogIn(site);
  DemoSite::Outcome form = site.Get("/news_edit.asp", "id=5");
  ExpectOk(form);
  const std::string& body = form.result.body;
  EXPECT_NE(body.find("action=\"news_edit.asp?act=save&id=5\""), std::string::npos);
  EXPECT_NE(body.find("value=\"分页列表正式发布（第5期）\""), std::string::npos) << body;
  EXPECT_NE(body.find("<option value=\"3\">技术文章</option>"), std::string::npos);
  EXPECT_NE(body.find("<img src='/images/style.gif' onclick='stylefor(this)'"), std::string::npos);
  EXPECT_NE(body.find("<textarea name=\"content\""), std::string::npos);

  // Red, bold and underlined: style 2 with decoration 6.
  DemoSite::Outcome saved = site.Post("/news_edit.asp", "act=save&id=5",
                                      {{"title", "改过的标题 'quoted'"}, {"classid", "3"}, {"content", "<p>正文</p>"},
                                       {"style", "2"}, {"styleb", "1"}, {"stylei", "0"}, {"styleu", "1"}});
  ExpectOk(saved);
  EXPECT_EQ(saved.result.location, "news.asp") << saved.result.body;
  DemoSite::Outcome again = site.Get("/news_edit.asp", "id=5");
  EXPECT_NE(again.result.body.find("value=\"改过的标题 'quoted'\""), std::string::npos) << again.result.body;
  EXPECT_NE(again.result.body.find("name=\"style\" id=\"style\" value=\"2\""), std::string::npos);
  EXPECT_NE(again.result.body.find("name=\"styleu\" id=\"styleu\" value=\"1\""), std::string::npos);
  EXPECT_NE(again.result.body.find("<option value=\"3\" selected=\"selected\">"), std::string::npos);
  EXPECT_NE(again.result.body.find("&lt;p&gt;正文&lt;/p&gt;"), std::string::npos);
  EXPECT_NE(site.Get("/news.asp", "p=15").result.body.find("data-style=\"26\">改过的标题 'quoted'</a>"),
            std::string::npos);

  // Adding: a new item comes first in the list; an empty title is refused with an alert.
  DemoSite::Outcome added =
      site.Post("/news_edit.asp", "act=save", {{"title", "新加的新闻"}, {"classid", "1"}, {"content", ""}});
  ExpectOk(added);
  EXPECT_EQ(added.result.location, "news.asp");
  EXPECT_NE(site.Get("/news.asp").result.body.find("<tr id=\"record301\"><td style=\"width:50px;\">301</td>"),
            std::string::npos);
  DemoSite::Outcome empty = site.Post("/news_edit.asp", "act=save", {{"title", " "}, {"classid", "1"}});
  ExpectOk(empty);
  EXPECT_NE(empty.result.body.find("标题不能为空"), std::string::npos);
  EXPECT_EQ(site.Get("/news.asp").result.body.find("<tr id=\"record302\">"), std::string::npos);
}

TEST(DemoSiteTest, TheCategoryListFiltersOrdersAndPages) {
  DemoSite site;
  LogIn(site);
  // Category 2 holds ids 2, 5, 8, ...; by hits the most-read of them comes first.
  DemoSite::Outcome byHits = site.Get("/news_class.asp", "classid=2&order=hits");
  ExpectOk(byHits);
  const std::string& body = byHits.result.body;
  EXPECT_EQ(Count(body, "<tr><td>"), 20u);
  EXPECT_NE(body.find("<tr><td>14</td><td><a href=\"news_edit.asp?id=14\">数据库连接完成升级（第14期）</a></td><td>481</td>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<a>100/5</a>"), std::string::npos);
  EXPECT_NE(body.find("href=\"news_class.asp?classid=2&order=hits&key=&p=2\""), std::string::npos);
  EXPECT_NE(body.find("class=\"current\">行业动态</a>"), std::string::npos);

  // The last page of category 3 by id holds the oldest ones; a styled title is shown with its style.
  ExpectOk(site.Post("/news_edit.asp", "act=save&id=3",
                     {{"title", "红色标题"}, {"classid", "3"}, {"style", "2"}, {"styleb", "1"}}));
  DemoSite::Outcome last = site.Get("/news_class.asp", "classid=3&p=5");
  ExpectOk(last);
  EXPECT_NE(last.result.body.find("<tr><td>3</td><td><a href=\"news_edit.asp?id=3\"><font style=\""),
            std::string::npos)
      << last.result.body;
  EXPECT_NE(last.result.body.find("color:red;\">红色标题</font>"), std::string::npos);
}

}  // namespace
}  // namespace vrel
