// Every pattern the library runs through `Reg` compiles in the dialect and behaves as its callers
// rely on, on small samples: the members' own pattern texts, not copies. `Reg` has Global and
// IgnoreCase on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/regex.h"
#include "vrel/services/http_fetch.h"
#include "vrel/templates/template_patterns.h"
#include "vrel/text/validation_patterns.h"

namespace vrel {
namespace {

using namespace template_patterns;

// Gives the helpers below a new object for each call, so no pattern or match position is carried
// from one sample to the next.
RegExp Reg(const std::string& pattern) {
  RegExp re;
  re.Global(true);
  re.IgnoreCase(true);
  re.Pattern(pattern);
  return re;
}

// Groups in the replacement, such as $1, are filled in for each match.
std::string Replace(const std::string& subject, const std::string& pattern, const std::string& replacement) {
  return Reg(pattern).Replace(subject, replacement);
}

// The whole text of each match, in the order found; no match gives an empty list.
std::vector<std::string> Values(const std::string& pattern, const std::string& subject) {
  std::vector<std::string> out;
  for (const RegMatch& m : Reg(pattern).Execute(subject)) out.push_back(m.Value);
  return out;
}

// Group i + 1 of each match, unset groups as "".
std::vector<std::string> Group(const std::string& pattern, const std::string& subject, std::size_t i) {
  std::vector<std::string> out;
  // at() throws when the pattern has fewer groups than the test expects. An unset group and an
  // empty one look alike here, so a test that must tell them apart reads SubMatches itself.
  for (const RegMatch& m : Reg(pattern).Execute(subject)) out.push_back(m.SubMatches.at(i).value_or(""));
  return out;
}

using Texts = std::vector<std::string>;

// ---- Template loading ----

TEST(RegexPatternsTest, ServerSideIncludeBecomesIncludeMarker) {
  // $2 is the path left once the leading folder steps are dropped: "../../a.html" loses both and
  // becomes "a.html".
  const std::string pattern = kIncludeDirective;
  struct {
    const char* html;
    const char* expected;
  } cases[] = {
      {R"(a<!--#include file="../inc/top.html"-->b)", "a{file:inc/top.html}b"},
      {R"(<!--#include file="../../a.html"--><!--#INCLUDE FILE="b.html"-->)", "{file:a.html}{file:b.html}"},
      {R"(<!--#include file="ab/top.html"-->)", "{file:top.html}"},  // a two-letter folder goes too
  };
  for (const auto& c : cases) EXPECT_EQ(Replace(c.html, pattern, "{file:$2}"), c.expected) << c.html;
}

TEST(RegexPatternsTest, IncludeMarkers) {
  const std::string html = "x{FILE:inc/a.html cache='600'}y{file:b.html}\n{file:c.html}";
  // The group runs from after "file:" to the closing brace, so the file name and its cache setting
  // arrive as one text.
  EXPECT_EQ(Group(kIncludeMarker, html, 0), (Texts{"inc/a.html cache='600'", "b.html", "c.html"}));
  EXPECT_EQ(Values(kIncludeMarker, html)[0], "{FILE:inc/a.html cache='600'}");
}

TEST(RegexPatternsTest, AssetLinksPointIntoTheTemplateFolder) {
  const std::string pattern = kAssetLink;
  // $3 is the quote mark and is written twice, so the value closes with the mark that opened it,
  // be it ", ' or |. There is no $4, and the leading "../../" is gone from the result. $7 puts
  // back the rest of the tag.
  auto rewrite = [&](const std::string& html, const std::string& source = "/skin/") {
    return Replace(html, pattern, "<$1$2$3" + source + "$5$6$3$7>");
  };
  struct {
    const char* html;
    const char* expected;
  } cases[] = {
      {R"(<img src="../../images/a.gif">)", R"(<img src="/skin/images/a.gif">)"},
      {R"(<img src="images/a.gif" alt="x">)", R"(<img src="/skin/images/a.gif" alt="x">)"},
      {R"(<IMG SRC='css/a.css'>)", R"(<IMG SRC='/skin/css/a.css'>)"},
      {R"(<td background=|js/a.js|>)", R"(<td background=|/skin/js/a.js|>)"},
      {R"(<img src="/images/a.gif">)", R"(<img src="/images/a.gif">)"},
      {R"(<img src="http://x.com/images/a.gif">)", R"(<img src="http://x.com/images/a.gif">)"},
      {R"(<img src="ab/images/x.gif">)", R"(<img src="/skin/images/x.gif">)"},
      {R"(<input src="images/a.gif" value="images/b.gif">)", R"(<input src="/skin/images/a.gif" value="images/b.gif">)"},
      {"<img\nsrc=\"images/a.gif\">", "<img\nsrc=\"images/a.gif\">"},  // attribute on a later line
      {R"(<a href="css/a.css"><b href="js/b.js">)", R"(<a href="/skin/css/a.css"><b href="/skin/js/b.js">)"},
  };
  // Paths from the root and full addresses stay as they are. A match takes in its whole tag, so a
  // second picture path in the same tag, as in the `value` attribute, is not rewritten.
  for (const auto& c : cases) EXPECT_EQ(rewrite(c.html), c.expected) << c.html;
  // "$1" inside the template folder is a group reference.
  EXPECT_EQ(rewrite(R"(<img src="images/a.gif">)", "/s$1/"), R"(<img src="/simg /images/a.gif">)");
}

// ---- Template tags ----

TEST(RegexPatternsTest, BlockTags) {
  // The attribute text starts directly after "vrelpad" with no space required, which is why
  // "<vrelpadxyz>" counts as a block with the attributes "xyz". The body may span lines.
  const std::string pattern = kBlockTag;
  const std::string html = "<VRELPAD a=\"1\">one\nline</vrelpad> <vrelpadxyz>two</VRELPAD>";
  EXPECT_EQ(Group(pattern, html, 0), (Texts{" a=\"1\"", "xyz"}));
  EXPECT_EQ(Group(pattern, html, 1), (Texts{"one\nline", "two"}));
  // ">" inside an attribute value ends the attribute text.
  EXPECT_EQ(Group(pattern, "<vrelpad a=\"x>y\">b</vrelpad>", 1), (Texts{"y\">b"}));
  // Single mode on a nested pair: the body runs to the inner closing tag.
  EXPECT_EQ(Group(pattern, "<vrelpad a><vrelpad b>in</vrelpad>out</vrelpad>", 1), (Texts{"<vrelpad b>in"}));
}

TEST(RegexPatternsTest, NestedBlockTags) {
  const std::string pattern = kNestedBlockTag;
  // The five groups are the outer attributes, the text before the inner tag, the inner attributes,
  // the inner body and the text after it.
  std::vector<RegMatch> m = Reg(pattern).Execute("<vrelpad a>B[sub.x]<vrelpad c>D</vrelpad>E</vrelpad>");
  ASSERT_EQ(m.size(), 1u);
  std::vector<std::optional<std::string>> groups{" a", "B[sub.x]", " c", "D", "E"};
  // Comparing the optionals themselves also proves that every group was set.
  EXPECT_EQ(m[0].SubMatches, groups);
  // A sibling before the pair: the one candidate starts at the sibling and swallows the pair.
  m = Reg(pattern).Execute("<vrelpad s>x</vrelpad><vrelpad a>B<vrelpad c>D</vrelpad>E</vrelpad>");
  ASSERT_EQ(m.size(), 1u);
  // The sibling is taken as the outer tag, so its body and closing tag become the text before the
  // inner one. Tag a then counts as the inner tag, and its body ends at the first closing tag,
  // which is that of c.
  EXPECT_EQ(m[0].SubMatches[1], "x</vrelpad>");
  EXPECT_EQ(m[0].SubMatches[3], "B<vrelpad c>D");
}

TEST(RegexPatternsTest, AttributeList) {
  const std::string pattern = kAttributeList;
  const std::string t = R"( a='1' _b="x y" C=|z| data-id="5" h1="no" )";
  // Names consist of letters and underscores here. The hyphen in "data-id" leaves only "id", and
  // the digit in "h1" keeps that attribute out of the list altogether.
  EXPECT_EQ(Group(pattern, t, 0), (Texts{"a", "_b", "C", "id"}));
  // Values come in the same order as the names, so both lists can be paired by position.
  EXPECT_EQ(Group(pattern, t, 2), (Texts{"1", "x y", "z", "5"}));
  // An empty value runs on to the next quote of its kind.
  EXPECT_EQ(Group(pattern, R"( a="" b="2" )", 2), (Texts{"\" b="}));
}

TEST(RegexPatternsTest, AttributeLookup) {
  auto lookup = [](const std::string& name, const std::string& t) {
    Texts v = Group(AttributeLookup(name), t, 1);
    return v.empty() ? std::string("<none>") : v[0];
  };
  EXPECT_EQ(lookup("cache", " cache='60' "), "60");
  EXPECT_EQ(lookup("cache", " a=\"1\" CACHE=\"600\" "), "600");
  EXPECT_EQ(lookup("cache", " a='1'\tcache='60' "), "<none>");  // needs a space before the name
  EXPECT_EQ(lookup("cache", " cache='60'\tb=2 "), "<none>");  // and a space after the quote
  EXPECT_EQ(lookup("cache", " cache='60'\tb='2' "), "60'\tb='2");  // or runs on to the next one
  EXPECT_EQ(lookup("c", " c=|x| "), "x");
}

TEST(RegexPatternsTest, ConditionalBlocks) {
  const std::string pattern = kConditionalBlock;
  const std::string html = "<IF TEST=\"a>1\">yes\n<ELSE>no</if><if test='b'>x</if>";
  // A ">" inside the quoted test does not end the tag, unlike in the attributes of a block tag.
  EXPECT_EQ(Group(pattern, html, 1), (Texts{"a>1", "b"}));
  // "<ELSE>" stays in the body, so splitting the two branches is left to the caller.
  EXPECT_EQ(Group(pattern, html, 3), (Texts{"yes\n<ELSE>no", "x"}));
  EXPECT_TRUE(Values(pattern, "<if test='a\nb'>x</if>").empty());  // a test cannot span lines
  // Exactly one space may stand between "if" and "test".
  EXPECT_TRUE(Values(pattern, "<if  test='a'>x</if>").empty());
}

// ---- Picture extraction ----

TEST(RegexPatternsTest, PictureAddresses) {
  // The argument is the start that an address must have. Each address ends at its own extension,
  // so two pictures in one text give two matches and not one long one.
  const std::string absolute = PictureAddress("http://");
  EXPECT_EQ(Values(absolute, R"(<img src="http://a.com/x.jpg"><img src="http://b.com/y.PNG">)"),
            (Texts{"http://a.com/x.jpg", "http://b.com/y.PNG"}));
  EXPECT_TRUE(Values(absolute, R"(<img src="https://a.com/x.jpg"><img src="up/a.gif">)").empty());
  // Nothing is required after the extension, so the match stops inside a longer word: "b.gifts"
  // yields "b.gif".
  EXPECT_EQ(Values(absolute, "http://a.com/b.gifts http://a.com/p.jpg.html"),
            (Texts{"http://a.com/b.gif", "http://a.com/p.jpg"}));
  EXPECT_EQ(Values(PictureAddress("/up/"), R"(<img src="/up/ab.gif">)"), (Texts{"/up/ab.gif"}));
  // The start goes into the pattern as pattern text, not as literal characters. Its open
  // parenthesis begins a group that is never closed, and that raises a ScriptError.
  EXPECT_THROW(Reg(PictureAddress("/up/(")).Test("x"), ScriptError);
}

// ---- HTML formatter ----

TEST(RegexPatternsTest, MultiLineScripts) {
  // Each match ends at the nearest closing tag, so the "x" between the two elements belongs to
  // neither. An element without a body matches too.
  EXPECT_EQ(Values(kScriptElement, "<script>\r\nvar a;\r\n</script>x<SCRIPT src=a></script>"),
            (Texts{"<script>\r\nvar a;\r\n</script>", "<SCRIPT src=a></script>"}));
}

TEST(RegexPatternsTest, EmptyContainersJoin) {
  // The tag name is written back as the caller gave it, so "<DIV>" returns as "<div>". $1 carries
  // the attributes over, and only the white space between the two tags is dropped.
  auto join = [](const std::string& html, const std::string& t) {
    return Replace(html, EmptyContainer(t), "<" + t + "$1></" + t + ">");
  };
  EXPECT_EQ(join("\t<div class=\"a\">\r\n\t\t</div>\r\n", "div"), "\t<div class=\"a\"></div>\r\n");
  EXPECT_EQ(join("<DIV>\r\n\t</DIV>", "div"), "<div></div>");
  EXPECT_EQ(join("<div>\r\n</div>", "div"), "<div>\r\n</div>");  // no tab: not joined
}

// ---- Validation ----

struct Named {
  // A pattern name with sample texts that it must take and must refuse.
  const char* name;
  std::vector<std::string> accepted;
  std::vector<std::string> rejected;
};

TEST(RegexPatternsTest, NamedValidationPatterns) {
  // The samples pin what each pattern takes, which can differ from what its name suggests: "ip"
  // takes 001 but not 01, and "url" allows more text after the address. Every entry refuses the
  // empty string, so an optional field has to be checked for emptiness first.
  const std::vector<Named> named = {
      {"username", {"abc中文123", "龥"}, {"", "ab_c", "a b", "あ"}},
      {"char", {"Ab9"}, {"", "a b", "中"}},
      {"email", {"a.b-c_d@x.com", "A@B.CN", "ab@x.com."}, {"", "ab.@x.com", "a@b", "@x.com"}},
      {"japan", {"中文あ", "カ"}, {"", "中文"}},
      {"qq", {"12345", "123456789"}, {"", "01234", "1234"}},
      {"en", {"AbC"}, {"", "Ab1"}},
      {"cn", {"中文"}, {"", "中a", "あ"}},
      {"int", {"0123"}, {"", "-1", "1.5"}},
      {"url", {"http://www.a.com/x?y=1&z=2 and more", "HTTPS://a.b", "http:\\\\a.com"},
       {"", "http://localhost/x", "ftp://a.com", "http:/a.com"}},
      {"ftp", {"ftp://files.a.com/x"}, {"", "http://a.com"}},
      {"ip", {"192.168.0.1", "001.2.3.4", "255.255.255.0"}, {"", "01.2.3.4", "256.1.1.1", "1.2.3"}},
      {"domain", {"abc.com", "a-b.com.cn"}, {"", "www.abc.com", "abc.c"}},
      {"mobile", {"13912345678", "(86)13912345678", "086-15912345678", "18912345678"},
       {"", "14912345678", "1391234567"}},
      {"phone", {"010-12345678", "(010)1234567", "12345678-123", "(86)(0755)87654321"},
       {"", "0123456", "010-123456"}},
      {"zip", {"100080"}, {"", "012345", "10008"}},
  };
  // One case for each of the patterns Check knows, and none for a name it does not know.
  ASSERT_EQ(named.size(), std::size(kValidationPatterns));
  for (const Named& n : named) {
    const char* pattern = NamedValidationPattern(n.name);
    // Stops here on an unknown name, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(pattern, nullptr) << n.name;
    // One object tests all samples of a name, so each Test must begin at the start of its string
    // although Global is on.
    RegExp re = Reg(pattern);
    for (const std::string& v : n.accepted) EXPECT_TRUE(re.Test(v)) << n.name << " should accept " << v;
    for (const std::string& v : n.rejected) EXPECT_FALSE(re.Test(v)) << n.name << " should reject " << v;
  }
  // IgnoreCase lets a lower-case class accept capitals.
  EXPECT_TRUE(Reg("^[a-z]+$").Test("ABC"));
}

// Each digit is a match of its own, so "22" takes two replacements. Without Global only the "1"
// would go.
TEST(RegexPatternsTest, ReplaceWithDefaultTextDeletesEveryMatch) {
  EXPECT_EQ(Replace("a1b22c", R"re(\d)re", ""), "abc");
}

// ---- HTTP fetch ----

TEST(RegexPatternsTest, DeclaredCharacterSet) {
  // The name is taken as written, in its own case and without quotes. It is found both in the
  // short charset attribute and inside a content value.
  const std::string pattern = kMetaCharsetPattern;
  const struct {
    const char* html;
    Texts charset;
  } cases[] = {
      {R"(<META http-equiv="Content-Type" content="text/html; charset=GB2312" />)", {"GB2312"}},
      {R"(<head><meta charset="utf-8"><title>)", {"utf-8"}},
      {"<meta charset=utf-8>", {"utf-8"}},
      {"<meta content='text/html;charset = gbk'>", {"gbk"}},
      {"<meta\ncharset=gbk>", {}},                    // not across a line break
      {R"(<meta name="a"><p>charset=gbk</p>)", {}},  // nor beyond its tag
  };
  // Without a match the list is empty, which is what the {} in the last two cases stands for.
  for (const auto& c : cases) EXPECT_EQ(Group(pattern, c.html, 2), c.charset) << c.html;
}

}  // namespace
}  // namespace vrel
