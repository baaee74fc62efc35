// The demo site's front page, run as a page script on the in-memory host from the site folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel {
namespace {

struct Page {
  PageResult result;
  std::optional<ScriptFailure> failure;
};

Page RunFrontPage(MemoryHost& host, const std::string& query = "") {
  PageRequest request;
  request.script_name = "/index.asp";
  request.query_string = query;
  Page page;
  page.result = host.Run(request, [&] { page.failure = RunPageScript(host.site_root(), "/index.asp", "utf-8"); });
  return page;
}

TEST(FrontPageTest, TheTemplateIsFilledFromItsBlocksConditionsAndIncludes) {
  MemoryHost host(std::string(VREL_TEST_DATA) + "/../site", "utf-8");
  Page page = RunFrontPage(host);
  ASSERT_FALSE(page.failure) << page.failure->Text();
  const std::string& body = page.result.body;
  // Includes, from the marker and from the include comment, with their links rewritten.
  EXPECT_NE(body.find("<div id=\"top\">"), std::string::npos);
  EXPECT_NE(body.find("src=\"/templates/images/logo.gif\""), std::string::npos);
  EXPECT_NE(body.find("<div id=\"foot\">"), std::string::npos);
  EXPECT_NE(body.find("href=\"/templates/css/front.css\""), std::string::npos);
  EXPECT_NE(body.find("src=\"/templates/js/front.js\""), std::string::npos);
  // Blocks: three list items and the newest article; the notice branch of the condition.
  EXPECT_NE(body.find("<a href=\"index.asp?id=3\">文件与字符集</a>"), std::string::npos);
  EXPECT_NE(body.find("<h1>欢迎使用 vrelpad</h1>"), std::string::npos);
  EXPECT_NE(body.find("本站为 vrelpad 的演示站点。"), std::string::npos);
  EXPECT_EQ(body.find("暂无公告"), std::string::npos);
  for (const char* left : {"<vrelpad", "</vrelpad>", "<if ", "</if>", "<else>", "{file:", "{site:", "[field:",
                           "#include"}) {
    EXPECT_EQ(body.find(left), std::string::npos) << left;
  }
  // The chosen article follows the request, and the cached template serves the second page.
  Page second = RunFrontPage(host, "id=2");
  ASSERT_FALSE(second.failure) << second.failure->Text();
  EXPECT_NE(second.result.body.find("<h1>模板标签说明</h1>"), std::string::npos);
}

}  // namespace
}  // namespace vrel
