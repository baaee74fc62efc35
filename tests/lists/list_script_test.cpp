// The list classes, the bars and the cache called late-bound from a page script, as a site's
// pages call them.
#include <gtest/gtest.h>

#include "tests/automation/script_site.h"
#include "tests/data/db_fixture.h"
#include "tests/lists/news_model.h"
#include "vrel/automation/component_progids.h"

namespace vrel {
namespace {

// Each test builds this fixture afresh, so it starts with its own site and its own 25 rows.
class ListScriptTest : public ::testing::Test {
 protected:
  ListScriptTest() {
    // The scripts create their objects by name through Server.CreateObject, so the components are
    // registered before a page runs.
    RegisterAutomationComponents();
    std::string file = site_.root() + "/site.mdb";
    testing::SqliteExec(file, "create table cms_news (id integer primary key, title text, hits int, sort int, a int);" +
                                  testing::NewsInsert("cms_news", testing::NewsRows(25)));
  }

  testing::ScriptSite site_;
};

// The script sets no page number: page 3 comes from "p=3" in the query string. Of 25 rows at 10 a
// page it holds the last five, newest first, so ids 5 to 1.
TEST_F(ListScriptTest, RecordListsFromAPageScript) {
  PageRequest request;
  request.query_string = "p=3&key=k";
  std::string body = site_.Page(R"(<%
var lib = Server.CreateObject("Vrel.Lib");
lib.Prm.DB = "access:///site.mdb";
lib.Prm.tbPre = "cms_";
var db = lib.DB;
db.Init();
db.Table = "{pre}news";
db.Field = "id,title";
db.Num = 10;
db.Cache = 60;
var rows = db.Query();
Response.Write(rows.ubound(2) + "|" + rows.getItem(0, 0) + "|" + db.RecordCount + "|" + db.PageCount + "|" +
               db.CountCache + "|" + db.Where + "|");
db.Item("ID", "rs[0]", 40);
db.List("list");
db.Page("?p=$p");
db.MsgBoxPage("T", true);
%>)",
                                "/admin/news.asp", request);
  // In order: last row index 4, first id 5, 25 records, 3 pages, CountCache 60 taken from
  // db.Cache, and an empty condition between the two bars.
  EXPECT_TRUE(body.starts_with("4|5|25|3|60||<table border=\"0\" cellspacing=\"1\" cellpadding=\"0\" class=\"list\">"))
      << body;
  EXPECT_NE(body.find("<tr id=\"record1\"><td style=\"width:40px;\">1</td></tr></table>"), std::string::npos) << body;
  EXPECT_NE(body.find("<a href=\"?p=2\">< Prev</a>"), std::string::npos) << body;
  // With no template given, the address is built from the page's own name and the request: act is
  // empty and key is "k".
  EXPECT_NE(body.find("url=\"news.asp?act=&key=k&p=3\" class=\"current\">3</a>"), std::string::npos) << body;
}

// NewsRows gives hits = 2i mod 13, which is 2 or less for ids 1, 7, 13, 14 and 20. The condition
// thus leaves 20 rows, two pages of 10, and the requested page 9 becomes page 2.
TEST_F(ListScriptTest, SecondListClassFromAPageScript) {
  std::string body = site_.Page(R"(<%
var lib = Server.CreateObject("Vrel.Lib");
lib.Prm.DB = "access:///site.mdb";
var db = Server.CreateObject("Vrel.Lib_Record1");
db.Table = "cms_news";
db.PrimaryKey = "ID";
db.Fields = "id,title";
db.PageSize = 10;
db.Current = 9;
db.Where("hits > 2");
db.AddOrder("id", "desc");
var rows = db.Query();
Response.Write(db.m_CommandText + "|" + db.CurrentPage + "|" + db.PageCount + "|" + db.RecordCount + "|" +
               rows.getItem(0, 0) + "|" + db.Length + "|" + db.ToLong("7", 0));
db.Page("?p=$p");
%>)");
  EXPECT_TRUE(body.starts_with("SELECT TOP 20 `id`,`title` FROM `cms_news` WHERE (hits > 2) ORDER BY id DESC|2|2|"))
      << body;
  EXPECT_NE(body.find("<a href=\"?p=1\">1</a><a href=\"?p=2\" class=\"current\">2</a>"), std::string::npos) << body;
}

// The value 5 is read back before ClsCache and is undefined after it. CacheExist is true with 60
// as its second argument and false without one. A bar for one page is undefined too.
TEST_F(ListScriptTest, BarsPagingAndCacheFromAPageScript) {
  std::string body = site_.Page(R"(<%
var lib = Server.CreateObject("Vrel.Lib");
lib.Cache("n", 5);
Response.Write(lib.CacheExist("n", 60) + "|" + lib.CacheExist("n") + "|" + lib.Cache("n") + "|");
lib.ClsCache();
Response.Write(lib.Cache("n") + "|" + lib.Page("?p=$p", 1, 1, 1) + "|" + lib.getPaging(lib.Paging("<p>a</p>b", 1), 2) + "|");
Response.Write(lib.MsgBoxPage("?p=$p", 20, 2, 1, "T"));
%>)");
  // Empty reaches the script as undefined.
  EXPECT_TRUE(body.starts_with("true|false|5|undefined|undefined|b|<div class=\"page\"><a>20/2</a>")) << body;
}

}  // namespace
}  // namespace vrel
