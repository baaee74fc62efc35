// Page navigation bars: Lib.Page and Lib.MsgBoxPage, and the list classes' wrappers.
#include <gtest/gtest.h>

#include <regex>

#include "vrel/base/error.h"
#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

// The links of a bar ("$p" as template) as their text, with "*" after the current page's number
// and " @" and the address where the address is not the text itself; the dots of MsgBoxPage's
// shortcuts stay beside their link.
std::vector<std::string> Links(const std::string& bar) {
  std::vector<std::string> out;
  // Groups: dots before the link, address, current mark, link text, dots after it. A message box
  // link has href="javascript:;" first, but the address must be followed by the class or the
  // closing bracket, so the match moves on to url.
  static const std::regex link(
      R"re((\.\.\.)?<a(?:[^>]*?(?:href|url)="([^"]*)")?( class="current")?>(.*?)</a>(\.\.\.)?)re");
  for (auto it = std::sregex_iterator(bar.begin(), bar.end(), link); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::string text = m[1].str() + m[4].str() + m[5].str() + (m[3].matched ? "*" : "");
    // The count link has no address and gets no " @". Lib.Page puts the dots inside the link, so
    // its text "1..." differs from the address "1" and becomes "1... @1".
    if (m[2].matched && m[2].str() != m[4].str()) text += " @" + m[2].str();
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> Numbers(const std::string& bar) {
  std::vector<std::string> out;
  // Where there is no " @", find gives npos and substr keeps the whole text.
  for (const std::string& link : Links(bar)) out.push_back(link.substr(0, link.find(" @")));
  return out;
}

// Runs f inside a page of its own and carries its value out, since the page callback returns
// nothing. What the page wrote goes to `body` when the caller passes one; the list classes'
// wrappers are checked that way. The script name is what "$this" and the default templates turn
// into "list.asp".
Variant WithLib(const std::function<Variant(Lib&)>& f, const NameValues& form = {}, std::string* body = nullptr,
                testing::PageEnding ending = testing::RunsToItsEnd()) {
  Variant result;
  PageRequest request;
  request.script_name = "/admin/list.asp";
  request.form = form;
  PageResult page = testing::RunLibPage(request, [&](Lib& lib) { result = f(lib); }, ending);
  if (body) *body = page.body;
  return result;
}

// On the first page Prev stays and links to page 1 itself.
TEST(PageBarTest, FirstPageOfTen) {
  Variant bar = WithLib([](Lib& lib) { return lib.Page("list?p=$p", 95, 10, 1); });
  EXPECT_EQ(bar.Text(),
            "<div class=\"page\"><a>95/10</a><a href=\"list?p=1\">< Prev</a><a href=\"list?p=1\" class=\"current\">1</a>"
            "<a href=\"list?p=2\">2</a><a href=\"list?p=3\">3</a><a href=\"list?p=4\">4</a><a href=\"list?p=5\">5</a>"
            "<a href=\"list?p=6\">6</a><a href=\"list?p=7\">7</a><a href=\"list?p=8\">8</a><a href=\"list?p=9\">9</a>"
            "<a href=\"list?p=10\">10</a><a href=\"list?p=2\">Next ></a></div>");
}

// The window is the current page with five on each side, cut at the ends: page 15 of 30 shows 10
// to 20. With "$p" as the template an address is the bare page number, so Links leaves it out for
// plain numbers.
TEST(PageBarTest, WindowAndShortcuts) {
  struct Case {
    double pages, current;
    std::vector<std::string> links;
  } cases[] = {
      {30, 15, {"95/30", "< Prev @14", "1... @1", "10", "11", "12", "13", "14", "15*", "16", "17", "18", "19", "20",
                "...30 @30", "Next > @16"}},
      // The window starts at page 2: no link to page 1 but Prev.
      {30, 7, {"95/30", "< Prev @6", "2", "3", "4", "5", "6", "7*", "8", "9", "10", "11", "12", "...30 @30", "Next > @8"}},
      // The window ends one before the last: no link to it but Next.
      {30, 24, {"95/30", "< Prev @23", "1... @1", "19", "20", "21", "22", "23", "24*", "25", "26", "27", "28", "29",
                "Next > @25"}},
      {8, 8, {"95/8", "< Prev @7", "1", "2", "3", "4", "5", "6", "7", "8*", "Next > @8"}},
      // Beyond the last page: the last eleven, none current, Next to the last.
      {20, 25, {"95/20", "< Prev @24", "1... @1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                "Next > @20"}},
  };
  for (const Case& c : cases) {
    // The record count is only printed: 95 does not fit 30 pages, yet the bar follows the page
    // count it is given.
    Variant bar = WithLib([&](Lib& lib) { return lib.Page("$p", 95, c.pages, c.current); });
    EXPECT_EQ(Links(bar.Text()), c.links) << c.pages << " pages, current " << c.current;
  }
}

TEST(PageBarTest, NoBarBelowTwoPages) {
  std::string body;
  // An Empty page count and the text "1" count as fewer than two pages, just like the numbers 0
  // and 1.
  for (Variant pages : {Variant(1), Variant(0), Variant(), Variant("1")}) {
    EXPECT_TRUE(WithLib([&](Lib& lib) { return lib.Page("$p", 5, pages, 1); }).IsEmpty());
    EXPECT_TRUE(WithLib([&](Lib& lib) { return lib.MsgBoxPage("$p", 5, pages, 1, "T"); }).IsEmpty());
  }
  // The wrappers write to the page instead of returning the bar, so here the body must stay empty.
  // No query runs, so the counts are set by hand.
  WithLib([](Lib& lib) {
    lib.DB->RecordCount = 5;
    lib.DB->PageCount = 1;
    lib.DB->Current = 1;
    lib.DB->Page();
    lib.DB->MsgBoxPage("T");
    return Variant();
  }, {}, &body);
  EXPECT_EQ(body, "");
  // Text that is no number raises a script error rather than counting as no pages.
  EXPECT_THROW(WithLib([](Lib& lib) { return lib.Page("$p", 5, "many", 1); }), ScriptError);
}

// The narrow window is two pages on each side: page 5 of 10 shows 3 to 7, with shortcuts to 1 and
// 10. The address stands in url, because href only holds "javascript:;".
TEST(PageBarTest, MessageBoxLinks) {
  Variant bar = WithLib([](Lib& lib) { return lib.MsgBoxPage("?p=$p", 95, 10, 5, "T"); });
  const std::string a = "<a href=\"javascript:;\" onclick=\"msgbox(this,false);\" title=\"T\" url=\"";
  EXPECT_EQ(bar.Text(), "<div class=\"page\"><a>95/10</a>" + a + "?p=4\">< Prev</a>" + a + "?p=1\">1</a>..." + a +
                            "?p=3\">3</a>" + a + "?p=4\">4</a>" + a + "?p=5\" class=\"current\">5</a>" + a +
                            "?p=6\">6</a>" + a + "?p=7\">7</a>..." + a + "?p=10\">10</a>" + a +
                            "?p=6\">Next ></a></div>");
  // The wider window of vMax: 1 to 9, and 10 - 9 = 1 leaves no shortcut to the last page.
  bar = WithLib([](Lib& lib) { return lib.MsgBoxPage("$p", 95, 10, 5, "T", true); });
  EXPECT_EQ(Numbers(bar.Text()), (std::vector<std::string>{"95/10", "< Prev", "1", "2", "3", "4", "5*", "6", "7", "8",
                                                           "9", "Next >"}));
  EXPECT_NE(bar.Text().find("msgbox(this,true);"), std::string::npos);
  bar = WithLib([](Lib& lib) { return lib.MsgBoxPage("$p", 95, 10, 5, "T", 2); });
  EXPECT_NE(bar.Text().find("msgbox(this,2);"), std::string::npos);
  // A vMax of 2 widens the window as true does, and msgbox gets it as 2. The twelve entries are
  // the count, Prev, nine numbers and Next.
  EXPECT_EQ(Numbers(bar.Text()).size(), 12u);
}

// The key is encoded for the address, "a b&c" becoming "a+b%26c", and act is lowercased, "List"
// becoming "list". All three bars land in one body, so each check looks for a piece that tells its
// bar from the others.
TEST(PageBarTest, WrappersFillTheTemplateFromTheRequest) {
  std::string body;
  WithLib(
      [](Lib& lib) {
        lib.DB->RecordCount = 25;
        lib.DB->PageCount = 3;
        lib.DB->Current = 2;
        lib.DB->Page();
        lib.DB->MsgBoxPage("T", false, "$this?k=$key&p=$p");
        lib.DB1->m_RecordCount = 25.0;
        lib.DB1->m_PageCount = 3.0;
        // Page 3 of 3 is the last, so Prev goes to 2 and Next stays on 3.
        lib.DB1->Current(3);
        lib.DB1->Page("x?p=$p&a=$act");
        return Variant();
      },
      {{"key", "a b&c"}, {"act", "List"}}, &body);
  EXPECT_NE(body.find("<a href=\"list.asp?act=list&key=a+b%26c&p=1\">< Prev</a>"), std::string::npos) << body;
  EXPECT_NE(body.find("url=\"list.asp?k=a+b%26c&p=3\">Next ></a>"), std::string::npos) << body;
  EXPECT_NE(body.find("<a>25/3</a><a href=\"x?p=2&a=list\">< Prev</a>"), std::string::npos) << body;
  EXPECT_NE(body.find("x?p=3&a=list\" class=\"current\">3</a><a href=\"x?p=3&a=list\">Next ></a>"),
            std::string::npos)
      << body;
}

}  // namespace
}  // namespace vrel
