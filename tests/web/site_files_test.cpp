// Which paths of a site the web host runs, sends or hides, and the content types it names.
#include "web/site_files.h"

#include <gtest/gtest.h>

namespace vrel::web {
namespace {

TEST(SiteFilesTest, PathsAreRunSentOrHidden) {
  SiteRules rules;
  const std::pair<const char*, PathKind> cases[] = {
      {"/news.asp", PathKind::kPage},
      {"/admin/NEWS.ASP", PathKind::kPage},
      {"/api/list.js", PathKind::kPage},
      {"/images/func.js", PathKind::kStatic},
      {"/admin/Images/func.js", PathKind::kStatic},
      {"/fckeditor/editor/fckeditor.js", PathKind::kStatic},
      {"/images/style.css", PathKind::kStatic},
      {"/help.html", PathKind::kStatic},
      {"/inc/config.asp", PathKind::kHidden},
      {"/admin/include/head.html", PathKind::kHidden},
      {"/top.inc", PathKind::kHidden},
      {"/global.asa", PathKind::kHidden},
      {"/data/vrelpad.db", PathKind::kHidden},
      {"/Data/news.mdb", PathKind::kHidden},
      {"/old/site.sqlite", PathKind::kHidden},
      {"/news.asp~", PathKind::kHidden},
      {"/.git/HEAD", PathKind::kHidden},
      {"/images/.htaccess", PathKind::kHidden},
      {"/", PathKind::kHidden},
      {"/a/../news.asp", PathKind::kInvalid},
      {"/a\\b.asp", PathKind::kInvalid},
      {"news.asp", PathKind::kInvalid},
      {"", PathKind::kInvalid},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(ClassifyPath(path, rules), kind) << path;

  // A data folder of another name moves the rule with it; the folder of that name elsewhere is not hidden.
  rules.data_folder = "db";
  EXPECT_EQ(ClassifyPath("/db/site.txt", rules), PathKind::kHidden);
  EXPECT_EQ(ClassifyPath("/data/site.txt", rules), PathKind::kStatic);
  EXPECT_EQ(ClassifyPath("/news/db/site.txt", rules), PathKind::kStatic);
}

TEST(SiteFilesTest, ContentTypes) {
  EXPECT_EQ(ContentTypeOf("/images/logo.GIF"), "image/gif");
  EXPECT_EQ(ContentTypeOf("/images/style.css"), "text/css");
  EXPECT_EQ(ContentTypeOf("/a.b/readme"), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("/x.tar.gz"), "application/octet-stream");
}

}  // namespace
}  // namespace vrel::web
