#include <gtest/gtest.h>

#include "tests/support/lib_page.h"
#include "vrel/base/error.h"

namespace vrel {
namespace {

using testing::RunLibPage;

std::string Formatted(const std::string& html) {
  std::string out;
  RunLibPage(PageRequest{}, [&](Lib& lib) { out = lib.FormatHTML(html).Str(); });
  return out;
}

TEST(FormatHtmlTest, IndentsByContainers) {
  struct Case {
    const char* html;
    const char* expected;
  };
  const Case cases[] = {
      {"<table><tbody><tr><td>x</td></tr></tbody></table>",
       "<table>\r\n\t<tbody>\r\n\t\t<tr>\r\n\t\t\t<td>x</td>\r\n\t\t</tr>\r\n\t</tbody>\r\n</table>\r\n\r\n"},
      // List items and paragraphs break lines without changing the depth; a div changes it.
      {"<ul><li>a<li>b</ul><p>c<div><p>d</div>",
       "<ul>\r\n\t<li>a\r\n\t<li>b\r\n</ul>\r\n<p>c\r\n<div>\r\n\t<p>d\r\n</div>\r\n\r\n"},
      // An hr line opens a level that nothing closes.
      {"a<hr>b<hr/>c", "a\r\n<hr>b\r\n\t<hr/>c\r\n\r\n"},
      // Old indentation and blank lines go; text in pre is no exception.
      {"<pre>\r\n   x\r\n\r\n\t  y</pre>", "<pre>\r\nx\r\ny</pre>\r\n\r\n"},
      // Capitals get no breaks and no depth.
      {"<DIV><P>x</P></DIV>", "<DIV><P>x</P></DIV>\r\n\r\n"},
      // Prefixes: "<p" also breaks before <param>, "<li" before <link>.
      {"x<param name=a><link href=b>", "x\r\n<param name=a>\r\n<link href=b>\r\n\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.html), c.expected) << c.html;
}

TEST(FormatHtmlTest, JoinsEmptyContainersBelowTheTop) {
  EXPECT_EQ(Formatted("<div><div class=e></div></div>"), "<div>\r\n\t<div class=e></div>\r\n</div>\r\n\r\n");
  // At depth 0 the closing line has no tab, so the pair stays on two lines.
  EXPECT_EQ(Formatted("<div></div>"), "<div>\r\n</div>\r\n\r\n");
}

TEST(FormatHtmlTest, Scripts) {
  // A multi-line script is shielded; the lines after "<script " get one tab per character before it.
  EXPECT_EQ(Formatted("<div>\r\n<script type=\"a\">\r\n  var x;\r\n</script>\r\n</div>"),
            "<div>\r\n\t<script type=\"a\">\r\n\t  var x;\r\n\t</script>\r\n</div>\r\n\r\n");
  // Other text before the tag (here the div tag itself) adds a tab per character.
  EXPECT_EQ(Formatted("<div><script type=a>\r\nx\r\n</script></div>"),
            "<div><script type=a>\r\n\t\t\t\t\tx\r\n\t\t\t\t\t</script>\r\n</div>\r\n\r\n");
  EXPECT_EQ(Formatted("<script>\r\nx\r\n</script>"), "<script>\r\nx\r\n</script>\r\n\r\n");
  // A one-line script is not shielded: "<p" in its code breaks the line.
  EXPECT_EQ(Formatted("<script>a='<p>';</script>"), "<script>a='\r\n<p>';</script>\r\n\r\n");
}

TEST(FormatHtmlTest, Tabs) {
  RunLibPage(PageRequest{}, [](Lib& lib) {
    EXPECT_EQ(lib.formathtmltab(3).Str(), "\t\t\t");
    EXPECT_EQ(lib.formathtmltab("2").Str(), "\t\t");
    EXPECT_TRUE(lib.formathtmltab(0).IsEmpty());
    EXPECT_TRUE(lib.formathtmltab(-1).IsEmpty());
    EXPECT_THROW(lib.FormatHTML(Variant::Null()), ScriptError);
  });
}

}  // namespace
}  // namespace vrel
