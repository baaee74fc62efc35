// A whole administration page: frame, a form with every field kind, the style picker, a data table.
// Its elements must open and close in balance, also when the request carries markup.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "tests/admin/admin_test_page.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using testing::AdminPage;
using testing::Written;

// The cast keeps tolower defined for the bytes of UTF-8 text, which may be negative as char. The
// length does not change, so positions in the result are valid in the original too.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Checks that every element opens and closes in order. Attribute values may hold ">" (inline
// scripts); script and text area contents are raw text. Returns the problems found.
std::vector<std::string> TagBalance(const std::string& html) {
  // Elements that have no end tag; they are never put on the stack.
  static const std::set<std::string> kVoid = {"input", "img", "meta", "link", "br", "hr"};
  // "open" is a stack of element names with the innermost one last.
  std::vector<std::string> open, problems;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string::npos) {
    // Skips a doctype or comment up to the next ">", so a comment that holds a ">" ends there for
    // this check.
    if (html.compare(i, 2, "<!") == 0) {
      i = html.find('>', i);
      if (i == std::string::npos) break;
      continue;
    }
    bool closing = html.compare(i, 2, "</") == 0;
    size_t p = i + (closing ? 2 : 1);
    size_t name_end = p;
    while (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end]))) ++name_end;
    std::string name = Lower(html.substr(p, name_end - p));
    if (name.empty()) {
      problems.push_back("stray < at " + std::to_string(i));
      ++i;
      continue;
    }
    // The end of the tag, skipping quoted attribute values.
    char quote = 0;
    size_t q = name_end;
    for (; q < html.size(); ++q) {
      char c = html[q];
      if (quote) {
        // Only the quote that opened the value ends it, so an apostrophe inside double quotes
        // changes nothing.
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (q >= html.size()) {
      problems.push_back("unterminated <" + name);
      break;
    }
    bool self_closing = html[q - 1] == '/';
    i = q + 1;
    if (closing) {
      // A wrong end tag leaves the stack alone, so one fault can give two problems: with div and p
      // open, an end tag for div is reported against p, the next one pops p, and div is then left
      // open.
      if (open.empty() || open.back() != name) {
        problems.push_back("</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">"));
      } else {
        open.pop_back();
      }
    } else if (name == "script" || name == "textarea") {
      // The search runs on a lowered copy, so the end tag is found in any case. Moving to it
      // without consuming it lets the next turn treat it as an ordinary end tag and pop the name
      // pushed here.
      size_t end = Lower(html).find("</" + name, i);
      if (end == std::string::npos) {
        problems.push_back("<" + name + "> never closed");
        break;
      }
      i = end;
      open.push_back(name);
    } else if (!self_closing && !kVoid.count(name)) {
      open.push_back(name);
    }
  }
  for (const std::string& name : open) problems.push_back("<" + name + "> left open");
  return problems;
}

// Writes the page in document order: settings, header, form, table, footer. The request's key goes
// into four fields (title, summary, content and from), so markup in it is tried in attributes as
// well as in text.
std::string WholePage(const PageRequest& request) {
  return Written(request, [](Lib& l) {
    l.Prm->Charset = "utf-8";
    l.Prm->Title = "新闻";
    l.Prm->Src = "/skin";
    l.Prm->Guide = "首页:index.asp;网站:http://www.example.com/";
    l.Prm->Navs = "列表:$this?act=list;添加:$this?act=add";
    l.Prm->Help = "help.asp";
    l.Prm->Search = "true";
    l.Prm->SearchValues = "新闻;公告";
    l.Prm->LogoutURL = "logout.asp";
    l.Prm->MemberURL = "member.asp";
    l.Prm->Message = true;
    l.Header(true);

    l.Frm_Init();
    l.Frm_Label("标题", "必填", "t");
    l.Frm_Input("title", l.This_key, "热点:热点;推荐");
    l.initcolor("title", "36");
    l.Frm_Label("日期");
    l.Frm_Date("date", "2009-10-12");
    l.Frm_Label("密码");
    l.Frm_PassWord("pass");
    l.Frm_Label("摘要");
    l.Frm_TextArea("summary", l.This_key);
    l.Frm_Label("类别");
    l.Frm_Select("cat", "2", "A:1;B:2:red;C:3:#ff0,#000");
    l.Frm_Select("tags", "a,b", "a;b;c", 3);
    l.Frm_Label("正文");
    l.Frm_Editor("content", l.This_key);
    l.Frm_Label("属性");
    l.Frm_Checkbox("flags", "1", "置顶:1;推荐:2");
    l.Frm_Radio("state", "0", "显示:0;隐藏:1");
    l.Frm_Hidden("from", l.This_key);
    l.Frm_State("title");
    l.Frm_Btns();
    l.Frm_Term();

    l.Table_Init(Variant(VariantArray({"ID,40", "标题", "操作,center"})));
    l.Table_Item(
        Variant(VariantArray({1, "<a href=\"$this?id=1\">一</a>", "<a href=\"$this?act=del&p=$p\">删</a>"})));
    // The last cell is empty text because a row needs a cell for each heading, and a Null cell
    // would raise an error.
    l.Table_Item(Variant(VariantArray({2, "二", ""})));
    l.Table_Term();
    l.Footer(true);
  });
}

TEST(AdminPageTest, ElementsOpenAndCloseInBalance) {
  // The page is checked for both agents, since the balance must hold whichever browser the request
  // names.
  for (const char* agent : {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "Lynx/2.8"}) {
    PageRequest request = AdminPage("/admin/news.asp", "id=3&key=abc");
    request.session = {
        {"username", "admin"}, {"diymenu", "文章:news.asp;站外:http://x.com/"}, {"sysmenu", "用户:user.asp"}};
    request.server_variables = {{"HTTP_USER_AGENT", agent}};
    std::string html = WholePage(request);
    EXPECT_EQ(TagBalance(html), std::vector<std::string>{}) << agent;
    // rfind with position 0 can only match at the very start, so this asks whether the page begins
    // with the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE", 0), 0u);
    EXPECT_EQ(html.substr(html.size() - 7), "</html>");
  }
}

// Request values reach attributes and text only escaped: markup in the key stays text.
TEST(AdminPageTest, MarkupInTheRequestStaysText) {
  // The key decodes to a double quote and ">", an end tag for div, a start tag for b and an
  // apostrophe: enough to leave a quoted attribute and upset the balance if it were written as it
  // is.
  PageRequest request = AdminPage("/admin/news.asp", "id=3&key=%22%3E%3C%2Fdiv%3E%3Cb%3E%27");
  request.server_variables = {{"HTTP_USER_AGENT", "Lynx/2.8"}};
  std::string html = WholePage(request);
  EXPECT_EQ(TagBalance(html), std::vector<std::string>{});
  // TagBalance skips what a text area holds, so a plain search is needed to notice the key written
  // there unescaped.
  EXPECT_EQ(html.find("</div><b>"), std::string::npos);
  request.server_variables = {{"HTTP_USER_AGENT", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"}};
  html = WholePage(request);
  EXPECT_EQ(TagBalance(html), std::vector<std::string>{});
  EXPECT_EQ(html.find("</div><b>"), std::string::npos);
}

// Without this test a checker that finds nothing would let the tests above pass. The last two
// inputs hold ">" in an attribute and "<" in a script, which must not count as tags.
TEST(AdminPageTest, TheCheckerSeesFaults) {
  EXPECT_FALSE(TagBalance("<div><p>a</div></p>").empty());
  EXPECT_FALSE(TagBalance("</div>").empty());
  EXPECT_EQ(TagBalance("<div>"), std::vector<std::string>{"<div> left open"});
  EXPECT_EQ(TagBalance("<td onclick=\"if(a>1){x}\"><input /></td><img src='a'>"), std::vector<std::string>{});
  EXPECT_EQ(TagBalance("<script>if(a<b){}</script>"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vrel
