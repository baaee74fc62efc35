// GetTemplate on real template folders: includes, include comments, asset links and caching.
#include <gtest/gtest.h>

#include <string>

#include "tests/services/file_site.h"
#include "vrel/base/charset.h"

namespace vrel {
namespace {

using testing::FileSite;

class GetTemplateTest : public ::testing::Test {
 protected:
  // Writes a file below the site root as UTF-8 bytes, or GBK for `gbk`.
  void Put(const std::string& site_path, const std::string& text, bool gbk = false) {
    site_.Write("site" + site_path, gbk ? FromUtf8(text, "gbk") : text);
  }
  std::string Load(const std::string& body, const std::string& source = "/skin/") {
    Put("/skin/t.html", body);
    std::string out;
    site_.Run([&](Lib& lib) { out = lib.GetTemplate("/skin/t.html", source, "utf-8").Str(); });
    return out;
  }
  FileSite site_;
};

TEST_F(GetTemplateTest, IncludeCommentsAndMarkersAreExpandedOneLevel) {
  Put("/skin/inc/top.html", "[top]");
  Put("/skin/top.html", "[short]");
  Put("/skin/x.html", "[x {file:inc/top.html} <!--#include file=\"top.html\"-->]");
  struct Case {
    const char* body;
    const char* out;
  } cases[] = {
      {"<!--#include file=\"../inc/top.html\"-->", "[top]"},
      {"<!--#include file=\"../../inc/top.html\"-->|{file:inc/top.html}", "[top]|[top]"},
      {"<!--#include file=\"ab/top.html\"-->", "[short]"},  // a two-letter folder counts as "../"
      {"{FILE:inc/top.html}", "[top]"},
      {"{file:inc/top.html} and {file:inc/top.html}", "[top] and [top]"},
      {"<{file:missing.html}>", "<>"},
      // Included text is inserted as read: its own markers and comments stay.
      {"{file:x.html}", "[x {file:inc/top.html} <!--#include file=\"top.html\"-->]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.body), c.out) << c.body;
}

TEST_F(GetTemplateTest, OnlyTheFirstAttributeOfAMarkerIsRead) {
  Put("/skin/inc/a.html", "A");
  Put("/skin/inc/b.html", "B");
  Put("/skin/inc/c.html", "C");
  Put("/skin/t.html", "{file:inc/a.html cache='600'}{file:inc/b.html x='1' cache='600'}{file:inc/c.html  cache='600'}");
  site_.Run([&](Lib& lib) {
    EXPECT_EQ(lib.GetTemplate("/skin/t.html", "/skin/").Str(), "ABC");
    EXPECT_TRUE(lib.CacheExist("/skin/inc/a.html", 600));
    EXPECT_EQ(lib.Cache("/skin/inc/a.html").Str(), "A");
    EXPECT_FALSE(lib.CacheExist("/skin/inc/b.html", 600));
    EXPECT_FALSE(lib.CacheExist("/skin/inc/c.html", 600));  // two spaces: no attribute
    EXPECT_FALSE(lib.CacheExist("/skin/t.html", 600));      // the template itself was not kept
  });
  // The cached include serves the next load, the others are read again.
  Put("/skin/inc/a.html", "a2");
  Put("/skin/inc/b.html", "b2");
  site_.Run([&](Lib& lib) { EXPECT_EQ(lib.GetTemplate("/skin/t.html", "/skin/").Str(), "Ab2C"); });
}

TEST_F(GetTemplateTest, AssetLinksPointIntoTheTemplateFolder) {
  struct Case {
    const char* body;
    const char* out;
  } cases[] = {
      {"<img src=\"../../images/a.gif\">", "<img src=\"/skin/images/a.gif\">"},
      {"<img SRC='images/a.gif' alt=\"x\">", "<img SRC='/skin/images/a.gif' alt=\"x\">"},
      {"<link href=\"css/s.css\" rel=stylesheet>", "<link href=\"/skin/css/s.css\" rel=stylesheet>"},
      {"<td background=\"../images/bg.png\">", "<td background=\"/skin/images/bg.png\">"},
      {"<script src=\"js/f.js\"></script>", "<script src=\"/skin/js/f.js\"></script>"},
      {"<img src=\"/images/a.gif\">", "<img src=\"/images/a.gif\">"},
      {"<img src=\"http://x.cn/images/a.gif\">", "<img src=\"http://x.cn/images/a.gif\">"},
      {"<img src=\"ab/images/x.gif\">", "<img src=\"/skin/images/x.gif\">"},  // "." is any character
      {"<input src=\"images/a.gif\" value=\"images/b.gif\">", "<input src=\"/skin/images/a.gif\" value=\"images/b.gif\">"},
      {"<img\nsrc=\"images/a.gif\">", "<img\nsrc=\"images/a.gif\">"},  // no line feed before the attribute
      {"<a href=\"news.asp\">n</a>", "<a href=\"news.asp\">n</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.body), c.out) << c.body;
  // Included files are rewritten too, after they are in place.
  Put("/skin/inc/logo.html", "<img src=\"../images/logo.gif\">");
  EXPECT_EQ(Load("{file:inc/logo.html}"), "<img src=\"/skin/images/logo.gif\">");
  // The folder is put into the replacement as it stands: "$1" in it is a group reference.
  EXPECT_EQ(Load("<img src=\"images/a.gif\">", "/$1/"), "<img src=\"/img /images/a.gif\">");
}

TEST_F(GetTemplateTest, CharacterSetAndLifetimeFollowTheArguments) {
  site_.Write("site/skin/gbk.html", FromUtf8("中文模板", "gbk"));
  site_.Write("site/skin/utf.html", "中文模板");
  site_.Run([&](Lib& lib) {
    EXPECT_EQ(lib.GetTemplate("/skin/gbk.html", "/skin/", 300).Str(), "中文模板");  // default set: GB2312
    EXPECT_TRUE(lib.CacheExist("/skin/gbk.html", 300));
    EXPECT_EQ(lib.GetTemplate("/skin/utf.html", "/skin/", "utf-8", "300").Str(), "中文模板");
    EXPECT_TRUE(lib.CacheExist("/skin/utf.html", 300));
    lib.ClsCache();
    EXPECT_EQ(lib.GetTemplate("/skin/utf.html", "/skin/", "", 300).Str(), ToUtf8(std::string("中文模板"), "gbk"));
    EXPECT_FALSE(lib.CacheExist("/skin/utf.html", 300));
    EXPECT_EQ(lib.GetTemplate("/skin/utf.html", "/skin/", "utf-8", "soon").Str(), "中文模板");
    EXPECT_FALSE(lib.CacheExist("/skin/utf.html", 300));
  });
}

TEST_F(GetTemplateTest, ACachedTemplateIsServedUntilItIsMissing) {
  site_.Run([&](Lib& lib) {
    EXPECT_EQ(lib.GetTemplate("/skin/late.html", "/skin/", 60).Str(), "");  // missing: "" is kept
    Put("/skin/late.html", "v1");
    EXPECT_EQ(lib.GetTemplate("/skin/late.html", "/skin/", 60).Str(), "v1");  // "" counts as a miss
    Put("/skin/late.html", "v2");
    EXPECT_EQ(lib.GetTemplate("/skin/late.html", "/skin/", 60).Str(), "v1");
    EXPECT_EQ(lib.GetTemplate("/skin/late.html", "/skin/").Str(), "v2");  // no lifetime: read again
  });
}

}  // namespace
}  // namespace vrel
