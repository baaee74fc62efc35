// The file a page's address is published as.
#include "vrel/publish/static_file_name.h"

#include <gtest/gtest.h>

namespace vrel::publish {
namespace {

TEST(StaticFileNameTest, KeepsTheFolderAndNameAndSpellsTheQueryInSafeCharacters) {
  struct Case {
    const char* path;
    const char* query;
    const char* file;
  } cases[] = {
      {"/index.asp", "", "index.html"},
      {"/news/list.asp", "", "news/list.html"},
      {"/news.asp", "id=5&p=2", "news_id-5_p-2.html"},
      {"/news.asp", "p=2&id=5", "news_id-5_p-2.html"},       // order does not matter
      {"/news.asp", "%69d=%35&P=2", "news_id-5_p-2.html"},   // nor the encoding, nor the case of names
      {"/news.asp", "a=2&b=1&A=1", "news_a-2_a-1_b-1.html"}, // one name's values keep their order
      {"/news.asp", "key=%D0%C2+x", "news_key-~D0~C2~20x.html"},
      {"/news.asp", "d=2024-01-05_x", "news_d-2024~2D01~2D05~5Fx.html"},
      {"/news.asp", "print", "news_print.html"},  // a name alone differs from an empty value
      {"/news.asp", "print=", "news_print-.html"},
      {"/news.asp", "&&id=1&=x", "news_id-1.html"},
      {"/a/../b.asp", "", "a/../b.html"},  // the path is taken as given: callers check it
      {"/files/readme", "v=X", "files/readme_v-X.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StaticFileName(c.path, c.query, ".html"), c.file) << c.path << "?" << c.query;
  }
}

TEST(StaticFileNameTest, ALongQueryBecomesADigestThatStillTellsQueriesApart) {
  std::string query = "title=" + std::string(300, 'x');
  std::string file = StaticFileName("/news/list.asp", query, ".html");
  EXPECT_TRUE(file.starts_with("news/list_~~")) << file;
  EXPECT_LT(file.size() - 5, 255u);
  EXPECT_EQ(file, StaticFileName("/news/list.asp", query, ".html"));
  EXPECT_NE(file, StaticFileName("/news/list.asp", query + "y", ".html"));
}

TEST(StaticFileNameTest, TheExtensionFollowsTheContentType) {
  EXPECT_EQ(ExtensionForContentType(""), ".html");
  EXPECT_EQ(ExtensionForContentType("Text/HTML; charset=gbk"), ".html");
  EXPECT_EQ(ExtensionForContentType("text/xml"), ".xml");
  EXPECT_EQ(ExtensionForContentType("application/json"), ".json");
  EXPECT_EQ(ExtensionForContentType("text/plain"), ".txt");
  EXPECT_EQ(ExtensionForContentType("image/gif"), std::nullopt);
  EXPECT_EQ(ExtensionForContentType("application/octet-stream"), std::nullopt);
}

}  // namespace
}  // namespace vrel::publish
