/*
 * Checks the HTML frame that Lib writes around an admin page: head, top bar, side menus, guide
 * bar, search box and footer. A typical test fills l.Prm in a callback, calls Header, Footer or
 * Search, and compares the output with exact text; the settings must be in place before the call
 * that renders them. Between cuts one region out of a full page, using the constants below as its
 * markers. Menus come from the session instead, which is why their test keeps one host over
 * several pages. The last tests cover script requests, which get no frame, and link items that
 * cannot be split.
 */
#include <gtest/gtest.h>

#include <regex>

#include "tests/admin/admin_test_page.h"
#include "vrel/base/error.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::RunLibPage;
using testing::Written;

// The charset, the title and the /skin paths match what Site sets, so the two must change
// together. It stops after the empty message box, where the bare and the full frame part ways.
const std::string kHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html "
    "xmlns=\"http://www.w3.org/1999/xhtml\">"
    "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=EmulateIE7\" /> <title>新闻管理</title>"
    "<link type=\"text/css\" href=\"/skin/images/style.css\" rel=\"stylesheet\" />"
    "<script type=\"text/javascript\" src=\"/skin/images/func.js\"></script></head><body>"
    "<div id=\"container\"></div><div id=\"msgbox\"><div id=\"msgtitle\"></div><div "
    "id=\"msgcontent\"></div></div>";

// Ends inside the open info block, so that the text up to kTopBarEnd is just the greeting and
// links. The logo path needs Src to be /skin, and the logo link is the one written while Url is
// not set.
const std::string kTopBarStart =
    "<div id=\"header\"><div id=\"logo\"><a href=\"http://www.vrelpad.com/\" target=\"_blank\">"
    "<img src=\"/skin/images/logo.gif\" border=\"0\" /></a></div><div id=\"info\">";
const std::string kTopBarEnd = "</div><div class=\"clear\"></div></div>";
// Whatever stands between this and kMainStart is the menu cell. Neither constant depends on a
// setting, so the menu tests can do without Site.
const std::string kBodyStart =
    "<div id=\"body\"><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>";
const std::string kMainStart = "<td valign=\"top\"><div id=\"main\">";

void Site(Lib& l) {
  l.Prm->Charset = "gbk";
  l.Prm->Title = "新闻管理";
  l.Prm->Src = "/skin";
}

// The text between two markers of a page (both must be there).
std::string Between(const std::string& html, const std::string& from, const std::string& to) {
  size_t start = html.find(from);
  // A missing marker gives a text that no expected value equals, so the comparison fails and its
  // message names the marker.
  if (start == std::string::npos) return "<" + from + " missing>";
  // Moves past the first marker, so the second one is looked for only after it. In "a[b]" with "["
  // and "]", start goes from 1 to 2, end is 3 and the result is "b". Adjacent markers give an
  // empty string, which is a valid result.
  start += from.size();
  size_t end = html.find(to, start);
  if (end == std::string::npos) return "<" + to + " missing>";
  return html.substr(start, end - start);
}

TEST(PageChromeTest, BareFrame) {
  EXPECT_EQ(Written([](Lib& l) {
              Site(l);
              // The bare frame leaves out the top bar, the layout table and the guide bar, even
              // though Site has set a title.
              l.Header(false);
              l.ECHO("content");
              l.Footer(false);
            }),
            kHead +
                "<div id=\"body\"><div id=\"main\"><div "
                "id=\"contentarea\">content</div></div></div></body></html>");
  // Only True itself asks for the full header; the footer takes any truth value.
  for (Variant flag : {Variant(0), Variant(1), Variant(2), Variant(), Variant::Null()}) {
    std::string html = Written([&](Lib& l) { l.Header(flag); });
    EXPECT_EQ(html.find("id=\"header\""), std::string::npos) << flag.Text();
  }
  // In script arithmetic True is -1, so this number counts as True itself while 1 and 2 above do
  // not.
  EXPECT_NE(Written([](Lib& l) { l.Header(-1); }).find("id=\"header\""), std::string::npos);
  EXPECT_NE(Written([](Lib& l) { l.Footer(1); }).find("<div id=\"footer\">"), std::string::npos);
}

TEST(PageChromeTest, FullFrame) {
  std::string html = Written([](Lib& l) {
    Site(l);
    l.Header();
    l.ECHO("content");
    l.Footer();
  });
  // No menu cell appears between kBodyStart and kMainStart because the session holds no menu. The
  // guide bar is there because Site sets a title.
  const std::string expected_start = kHead + kTopBarStart + kTopBarEnd + kBodyStart + kMainStart +
                                     "<div id=\"guide\"><a href=\"news.asp\">新闻管理</a></div>"
                                     "<div id=\"contentarea\">content</div></div></td></tr></table></div>"
                                     "<div id=\"footer\">Powered By <a href=\"http://www.vrelpad.com\" "
                                     "target=\"_blank\">www.vrelpad.com</a> All Rights Reserved.<br /><span>";
  // Has to be an ASSERT: on a shorter page the substr below would start past the end and throw.
  ASSERT_EQ(html.substr(0, expected_start.size()), expected_start);
  std::string rest = html.substr(expected_start.size());
  // The elapsed time differs from run to run, so only its form is fixed, with exactly five
  // decimals. regex_match must cover the whole rest, which also proves that nothing follows the
  // closing html tag.
  EXPECT_TRUE(std::regex_match(rest, std::regex("Processed in [0-9]+\\.[0-9]{5} second\\(s\\), 0 queries\\."
                                                "</span></div></body></html>")))
      << rest;
  // The logo link is lower case, the credit shows the setting as given.
  html = Written([](Lib& l) {
    l.Prm->Url = "Www.Example.COM";
    l.Header();
    l.Footer();
  });
  EXPECT_NE(html.find("<a href=\"http://www.example.com/\" target=\"_blank\">"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"http://www.example.com\" target=\"_blank\">Www.Example.COM</a>"),
            std::string::npos);
}

// Each case compares only the info block of the top bar. Separators stand between the parts that
// are present, except that the log-out link brings its own even when nothing comes before it.
TEST(PageChromeTest, TopBar) {
  struct Case {
    const char* what;
    NameValues session;
    std::function<void(Lib&)> settings;
    std::string info;
  };
  const std::vector<Case> cases = {
      {"links without a user",
       {},
       [](Lib& l) { l.Prm->Guide = "A:a.asp;B:http://x.com/b"; },
       "<a href=\"a.asp\">A</a><span>|</span><a href=\"http://x.com/b\">B</a>"},
      {"greeting, then a separator",
       {{"username", "张三"}},
       [](Lib& l) { l.Prm->Guide = "A:a.asp"; },
       "欢迎你，张三<span>|</span><a href=\"a.asp\">A</a>"},
      {"member link",
       {{"username", "张三"}},
       [](Lib& l) { l.Prm->MemberURL = "member.asp"; },
       "欢迎你，<a href=\" member.asp\">张三</a>"},
      {"own session name",
       {{"user", "li"}, {"username", "no"}},
       [](Lib& l) { l.Prm->UserName = "user"; },
       "欢迎你，li"},
      {"log-out always after a separator",
       {},
       [](Lib& l) { l.Prm->LogoutURL = "logout.asp"; },
       "<span>|</span><a href=\"logout.asp\">退出</a>"},
      {"message area", {}, [](Lib& l) { l.Prm->Message = true; }, "<span id=\"msg\"></span>"},
      {"JAVASCRIPT is a link that does nothing",
       {},
       [](Lib& l) { l.Prm->Guide = "Go:JAVASCRIPT"; },
       "<a href=\"javascript:;\">Go</a>"},
      {"only http:// is protected",
       {},
       [](Lib& l) { l.Prm->Guide = "S:https://x.com/;F:ftp://y"; },
       "<a href=\"https\">S</a><span>|</span><a href=\"ftp\">F</a>"},
  };
  for (const Case& c : cases) {
    PageRequest request = AdminPage();
    request.session = c.session;
    std::string html = Written(request, [&](Lib& l) {
      // Site comes first because kTopBarStart contains its /skin path; the case then adds its own
      // settings.
      Site(l);
      c.settings(l);
      l.Header();
    });
    EXPECT_EQ(Between(html, kTopBarStart, kTopBarEnd), c.info) << c.what;
  }
}

// One host serves all the pages, so what one page stores in the session is there for the next.
TEST(PageChromeTest, MenusFromTheSession) {
  MemoryHost host;
  PageRequest request = AdminPage();
  // Only this first request brings a menu along. The second page has to render it from what the
  // session kept.
  request.session = {{"diymenu", "Home:index.asp;Site:http://x.com/"}};
  const std::string diy =
      "<td width=\"120\" valign=\"top\"><div id=\"menu\">"
      "<div><span onclick=\"showmenu('diymenu');\" id=\"diytitle\">我的菜单</span><ul id=\"diymenu\">"
      "<li><a href=\"index.asp\">Home</a></li><li><a href=\"http://x.com/\">Site</a></li></ul>"
      "<script>initmenu('diymenu');</script></div></div></td>";
  std::string html = RunLibPage(host, request, [](Lib& l) { l.Header(); }).body;
  EXPECT_EQ(Between(html, kBodyStart, kMainStart), diy);
  // The protected form is stored back into the session, and renders the same links later.
  EXPECT_EQ(host.session().Get("diymenu").Text(), "Home:index.asp;Site:http：//x.com/");
  html = RunLibPage(host, AdminPage(), [](Lib& l) { l.Header(); }).body;
  EXPECT_EQ(Between(html, kBodyStart, kMainStart), diy);

  // Clears the user's own menu so that the next page shows the system menu alone.
  host.session().Remove("diymenu");
  // JAVASCRIPT is replaced only when it is the whole address; as part of a longer one it stays as
  // written.
  host.session().Set("sysmenu", Variant("Users:user.asp?a=JAVASCRIPT"));
  html = RunLibPage(host, AdminPage(), [](Lib& l) { l.Header(); }).body;
  EXPECT_EQ(Between(html, kBodyStart, kMainStart),
            "<td width=\"120\" valign=\"top\"><div id=\"menu\"><div class=\"sys\">"
            "<span  onclick=\"showmenu('sysmenu');\" id=\"systitle\">系统菜单</span><ul id=\"sysmenu\">"
            "<li><a href=\"user.asp?a=JAVASCRIPT\">Users</a></li></ul>"
            "<script>initmenu('sysmenu');</script></div></div></td>");

  // With both menus gone even the table cell is left out, not just its content.
  host.session().Remove("sysmenu");
  html = RunLibPage(host, AdminPage(), [](Lib& l) { l.Header(); }).body;
  EXPECT_EQ(Between(html, kBodyStart, kMainStart), "");
}

// Covers the bar between the main block's start and the content area. In these settings "$this"
// stands for the name of the current page, so "$this?act=list" on news.asp becomes
// "news.asp?act=list". If neither title, help, navigation nor search is set, nothing is written.
TEST(PageChromeTest, GuideBar) {
  struct Case {
    const char* what;
    std::string query;
    std::function<void(Lib&)> settings;
    std::string guide;  // from after the main block's start to the content area
  };
  // Left without its closing tag so that a case can put the red search key inside the link.
  const std::string search_box =
      "<a href=\"javascript:;\" title=\"搜索\" srcid=\"msgsearch\" onclick=\"msgbox(this);\">搜索";
  // In the navigation case the page is news.asp?act=list&id=3. The items marked current have
  // addresses that, ignoring case, are beginnings of that text: "news.asp?act=list",
  // "NEWS.asp?ACT" and the empty one. "news.asp?act=add" is not. For Search, "true" in any of the
  // tested spellings means the built-in box and "False" means none. Other text is a page address,
  // to which the key is added with "?", or with "&" if the address already has a question mark.
  const std::vector<Case> cases = {
      {"nothing to show", "", [](Lib&) {}, ""},
      {"title alone links to the page", "", [](Lib& l) { l.Prm->Title = "新闻"; },
       "<div id=\"guide\"><a href=\"news.asp\">新闻</a></div>"},
      {"help and title address", "",
       [](Lib& l) {
         l.Prm->Help = "help.asp?page=$this";
         // Title stays unset here, so the link has an address but no text.
         l.Prm->Titleurl = "$this?act=list";
       },
       "<div id=\"guide\"><span id=\"help\"><a href=\"javascript:;\" onclick=\"msgbox(this,true);\" "
       "title=\"帮助\" "
       "url=\"help.asp?page=news.asp\">[?]</a></span><a href=\"news.asp?act=list\"></a></div>"},
      {"navigation, current items", "Act=List&id=3",
       [](Lib& l) {
         l.Prm->Navs = "List:$this?act=list;Add:$this?act=add;All:;Site:http://x.com;Up:NEWS.asp?ACT";
       },
       "<div id=\"guide\"><a href=\"news.asp\"></a><span id=\"nav\">[<a href=\"news.asp?act=list\" "
       "class=\"current\">"
       "List</a>|<a href=\"news.asp?act=add\">Add</a>|<a href=\"\" class=\"current\">All</a>|"
       "<a href=\"http://x.com\">Site</a>|<a href=\"NEWS.asp?ACT\" class=\"current\">Up</a>]</span></div>"},
      {"without a query the page name keeps its case", "",
       [](Lib& l) { l.Prm->Navs = "A:news.asp;B:JAVASCRIPT"; },
       "<div id=\"guide\"><a href=\"News.asp\"></a><span id=\"nav\">[<a href=\"news.asp\">A</a>|"
       "<a href=\"javascript:;\">B</a>]</span></div>"},
      {"search box link", "", [](Lib& l) { l.Prm->Search = "TRUE"; },
       "<div id=\"guide\"><a href=\"news.asp\"></a><span id=\"nav\">[" + search_box + "</a>]</span></div>"},
      {"search box link with the key", "key=abc",
       [](Lib& l) {
         // With an item in front, the search link is joined to it by the same bar that divides the
         // items.
         l.Prm->Navs = "A:a.asp";
         l.Prm->Search = "true";
       },
       "<div id=\"guide\"><a href=\"news.asp\"></a><span id=\"nav\">[<a href=\"a.asp\">A</a>|" + search_box +
           "<font color=\"red\">\"abc\"</font></a>]</span></div>"},
      {"search page with an escaped key", "key=%3Cb%3E", [](Lib& l) { l.Prm->Search = "find.asp"; },
       "<div id=\"guide\"><a href=\"news.asp\"></a><span id=\"nav\">[<a href=\"javascript:;\" title=\"搜索\" "
       "url=\"find.asp?key=%3Cb%3E\" onclick=\"msgbox(this);\">搜索<font "
       "color=\"red\">\"&lt;b&gt;\"</font></a>"
       "]</span></div>"},
      {"search page without a key", "", [](Lib& l) { l.Prm->Search = "find.asp?t=1"; },
       "<div id=\"guide\"><a href=\"news.asp\"></a><span id=\"nav\">[<a href=\"javascript:;\" title=\"搜索\" "
       "url=\"find.asp?t=1&key=\" onclick=\"msgbox(this);\">搜索</a>]</span></div>"},
      {"false is no search", "", [](Lib& l) { l.Prm->Search = "False"; }, ""},
  };
  for (const Case& c : cases) {
    // The script name hangs on the wording of the description: changing "keeps its case" in that
    // row would run it on news.asp and make it fail.
    std::string script = std::string(c.what).find("keeps its case") != std::string::npos ? "/admin/News.asp"
                                                                                         : "/admin/news.asp";
    std::string html = Written(AdminPage(script, c.query), [&](Lib& l) {
      c.settings(l);
      l.Header();
    });
    EXPECT_EQ(Between(html, kMainStart, "<div id=\"contentarea\">"), c.guide) << c.what;
  }
}

// Header does not work on copies: it writes the resolved values back, so code that reads these
// settings afterwards meets the protected form and the real page name.
TEST(PageChromeTest, HeaderStoresTheResolvedSettings) {
  RunLibPage(AdminPage(), [](Lib& l) {
    l.Prm->Guide = "A:http://a.com";
    l.Prm->Navs = "B:http://b.com";
    l.Prm->Titleurl = "$this?x=1";
    l.Header();
    // These are the settings the callback filled through l.Prm, read again after Header has
    // changed them.
    const Settings& s = ThreadSettings();
    // The colon after http is now the full-width character, so splitting "A:http：//a.com" at the
    // plain colon gives two parts, the text and the whole address.
    EXPECT_EQ(s.Guide.Text(), "A:http：//a.com");
    EXPECT_EQ(s.Navs.Text(), "B:http：//b.com");
    EXPECT_EQ(s.Titleurl.Text(), "news.asp?x=1");
  });
}

TEST(PageChromeTest, SearchBox) {
  struct Case {
    const char* what;
    std::string query;
    std::function<void(Lib&)> settings;
    std::string html;
  };
  // The end of the form is the same in all cases; what differs is the action, the key field and
  // the quick-fill links.
  const std::string buttons =
      "<label class=\"inline\"></label><input type=\"submit\" value=\"搜索\" class=\"submit\" />"
      "<input type=\"button\" value=\"关闭\" onclick='msgboxclose();' class=\"button\" /></form></div>";
  const std::vector<Case> cases = {
      {"posts to the page", "", [](Lib&) {},
       "<div id=\"msgsearch\"><form id=\"frmsearch\" name=\"frmsearch\" method=\"post\" action=\"news.asp\">"
       "<label class=\"inline\">关键字</label><input type=\"text\" name=\"key\" id=\"key\" value=\"\" "
       "style=\"width:200px;\" />" +
           buttons},
      {"own action, key escaped, numeric values set the width", "key=a%22b",
       [](Lib& l) {
         // An action that starts with a question mark is put after the page name, giving
         // news.asp?act=find. SearchUrl in the next case reaches the same address through "$this".
         l.Prm->SearchForm = "?act=find";
         // A plain number is taken as the width of the key field in place of the default 200
         // pixels, and no quick-fill links are written.
         l.Prm->SearchValues = "240";
       },
       "<div id=\"msgsearch\"><form id=\"frmsearch\" name=\"frmsearch\" method=\"post\" "
       "action=\"news.asp?act=find\">"
       "<label class=\"inline\">关键字</label><input type=\"text\" name=\"key\" id=\"key\" "
       "value=\"a&quot;b\" "
       "style=\"width:240px;\" />" +
           buttons},
      {"quick-fill values", "",
       [](Lib& l) {
         l.Prm->SearchUrl = "$this?act=find";
         // An item without a colon is both label and value, so 新闻 fills in itself, while 公告:gg
         // shows 公告 and fills in gg. Unlike in the link lists, a missing colon is no error here.
         l.Prm->SearchValues = "新闻;公告:gg";
       },
       "<div id=\"msgsearch\"><form id=\"frmsearch\" name=\"frmsearch\" method=\"post\" "
       "action=\"news.asp?act=find\">"
       "<label class=\"inline\">关键字</label><input type=\"text\" name=\"key\" id=\"key\" value=\"\" "
       "style=\"width:200px;\" /><span class=\"values\" id=\"values_key\">"
       "<a href=\"javascript:;\" onclick=\"$('key').value='新闻';\">[新闻]</a>"
       "<a href=\"javascript:;\" onclick=\"$('key').value='gg';\">[公告]</a></span>" +
           buttons},
  };
  for (const Case& c : cases) {
    std::string html = Written(AdminPage("/admin/news.asp", c.query), [&](Lib& l) {
      c.settings(l);
      l.Search();
    });
    EXPECT_EQ(html, c.html) << c.what;
  }

  // The footer adds the box only for the built-in search.
  std::string html = Written([](Lib& l) {
    l.Prm->Search = "true";
    // Header is not called, so the output begins with the tags that close the content area, main
    // and body blocks.
    l.Footer(false);
  });
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(html.rfind("</div></div></div><div id=\"msgsearch\"><form id=\"frmsearch\"", 0), 0u) << html;
  // The expected ending is 20 characters long: 6 for the closing div and 7 each for body and html.
  // It shows that the search box is the last thing before the page closes.
  EXPECT_EQ(html.substr(html.size() - 20), "</div></body></html>");
  html = Written([](Lib& l) {
    // A search page of its own needs no box in the footer. The message script, switched on by the
    // next line, is still written just before the body closes.
    l.Prm->Search = "find.asp";
    l.Prm->Message = true;
    l.Footer(false);
  });
  EXPECT_EQ(html, "</div></div></div><script>message();</script></body></html>");
}

// An ajax parameter of "True" or "true" silences Header and Footer, so the page returns only what
// it writes itself. The built-in search is switched on to show that the footer's search box
// disappears as well.
TEST(PageChromeTest, RequestsOfThePagesOwnScriptGetNoFrame) {
  PageResult r = RunLibPage(AdminPage("/admin/news.asp", "ajax=True"), [](Lib& l) {
    l.Prm->Search = "true";
    l.Header();
    l.ECHO("fragment");
    l.Footer();
  });
  EXPECT_EQ(r.body, "fragment");
  // Search called directly still writes its form; only the frame around the page is suppressed.
  std::string html = Written(AdminPage("/admin/news.asp", "ajax=true"), [](Lib& l) { l.Search(); });
  EXPECT_EQ(html.rfind("<div id=\"msgsearch\"><form", 0), 0u) << html;
}

// Each item is split at its colon and the second part is taken as the address. Without a colon
// there is no second part, and reading it raises the subscript error.
TEST(PageChromeTest, LinkItemWithoutAColonRaises) {
  struct Case {
    const char* what;
    std::function<void(Lib&)> settings;
    NameValues session;
    std::string written_last;  // the end of what was written before the error
  };
  // A trailing semicolon leaves an empty last item, which fails like "B" or "Bad". The good items
  // before it are already written, and written_last shows how far the output got.
  const std::vector<Case> cases = {
      {"trailing ; in the guide", [](Lib& l) { l.Prm->Guide = "A:a.asp;"; }, {}, "<a href=\"a.asp\">A</a>"},
      {"navigation item without address",
       [](Lib& l) { l.Prm->Navs = "A:a.asp;B"; },
       {},
       "<a href=\"a.asp\">A</a>"},
      {"menu item", [](Lib&) {}, {{"sysmenu", "Bad"}}, "<ul id=\"sysmenu\">"},
  };
  for (const Case& c : cases) {
    int raised = 0;
    PageRequest request = AdminPage();
    request.session = c.session;
    PageResult r = RunLibPage(request, [&](Lib& l) {
      c.settings(l);
      // The error is caught inside the page, so the page ends normally and its partial output can
      // be examined.
      try {
        l.Header();
      } catch (const ScriptError& e) {
        raised = e.number();
      }
    });
    EXPECT_EQ(raised, err::kSubscriptOutOfRange) << c.what;
    // Without this stop a shorter body would make the unsigned subtraction below wrap around to a
    // huge start position.
    ASSERT_GE(r.body.size(), c.written_last.size());
    EXPECT_EQ(r.body.substr(r.body.size() - c.written_last.size()), c.written_last) << c.what;
  }
}

}  // namespace
}  // namespace vrel
