// Finding the links of an HTML document and replacing some of them in place.
#include "vrel/publish/html_links.h"

#include <gtest/gtest.h>

namespace vrel::publish {
namespace {

// Finds the link attributes of an HTML text as a parser sees them and splices new values into the
// source. FindLinks gives each link's decoded value together with the offset and length of its
// source text; ApplyLinkEdits takes such spans with their replacements and leaves the other bytes
// alone.
TEST(HtmlLinksTest, FindsHrefSrcAndActionValuesAsTheParserReadsThem) {
  std::string html =
      "<html><head><base href=\"/x/\"><link href='a.css' rel=stylesheet>"
      "<script src=/s.js>var t = '<a href=\"no1.asp\">';</script></head><body>"
      "<!-- <a href=\"no2.asp\"> --><textarea><a href=\"no3.asp\"></textarea>"
      "<a HREF=\" news.asp?id=5&amp;p=2 \">新闻</a><a href>empty</a><a name=top></a>"
      "<img src=\"中.gif\"><form method=POST action=\"save.asp\"></form><form action=find.asp></form>"
      "<table><a href=\"fostered.asp\">x</a><tr><td>1</td></tr></table>"
      "<b><p><a href=\"nested.asp\">misnested</b> text</a></p>"
      "</body></html>";
  std::vector<HtmlLink> links = FindLinks(html);
  std::vector<std::string> values;
  for (const HtmlLink& link : links) values.push_back(link.element + " " + link.attribute + " " + link.value);
  // Values are trimmed and decoded: " news.asp?id=5&amp;p=2 " gives news.asp?id=5&p=2. The base
  // element, an href without a value, and markup inside script, comment or textarea yield nothing.
  EXPECT_EQ(values, (std::vector<std::string>{"link href a.css", "script src /s.js", "a href news.asp?id=5&p=2",
                                              "img src 中.gif", "form action save.asp", "form action find.asp",
                                              "a href fostered.asp", "a href nested.asp"}));
  EXPECT_TRUE(links[4].posted);
  // A form without a method sends a GET, so it is not posted.
  EXPECT_FALSE(links[5].posted);
  // Each span is the value in the source, quotes included.
  EXPECT_EQ(html.substr(links[0].offset, links[0].length), "'a.css'");
  EXPECT_EQ(html.substr(links[1].offset, links[1].length), "/s.js");
  EXPECT_EQ(html.substr(links[2].offset, links[2].length), "\" news.asp?id=5&amp;p=2 \"");
}

TEST(HtmlLinksTest, EditsReplaceOnlyTheirSpans) {
  std::string html = "<p>中文</p><a href='a.asp' class=x>a</a><img src=b.gif alt=\"&amp;\">";
  std::vector<HtmlLink> links = FindLinks(html);
  ASSERT_EQ(links.size(), 2u);
  // Both offsets refer to the original text, though the first replacement changes its length. New
  // values are escaped and put in double quotes, whatever quoting the source had.
  std::string edited = ApplyLinkEdits(html, {{links[0].offset, links[0].length, "a.html?x=1&y=\"2\""},
                                             {links[1].offset, links[1].length, "img/b.gif"}});
  EXPECT_EQ(edited,
            "<p>中文</p><a href=\"a.html?x=1&amp;y=&quot;2&quot;\" class=x>a</a><img src=\"img/b.gif\" alt=\"&amp;\">");
  EXPECT_EQ(ApplyLinkEdits(html, {}), html);
}

}  // namespace
}  // namespace vrel::publish
