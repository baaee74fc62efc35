// Items of the request collections as page scripts see them: Request.QueryString("a"),
// Request.Form("a") and Request("a") are objects with Count and Item(i), read as the values joined
// by ", " wherever a value is needed.
#include <gtest/gtest.h>

#include <string>

#include "tests/automation/script_site.h"

namespace vrel::testing {
namespace {

std::string RunWithRequest(const std::string& code) {
  ScriptSite site;
  PageRequest request;
  request.query_string = "a=1&b=x&a=2";
  request.form = {{"t", "标题"}, {"tag", "p"}, {"tag", "q"}};
  return site.Page("<% var lib = Server.CreateObject('Vrel.Lib');\n" + code + " %>", "/page.asp", request);
}

TEST(RequestItemsTest, AnItemHoldsEveryValueOfItsName) {
  struct Case {
    const char* code;
    const char* output;
  } cases[] = {
      {"var a = Request.QueryString('a'); Response.Write([a.Count, a.Item(1), a.Item(2), a(2), a + ''].join('|'))",
       "2|1|2|2|1, 2"},
      {"Response.Write(Request.Form('TAG').Count + ' ' + Request.Form('tag') + ' ' + Request('t') + Request('b'))",
       "2 p, q 标题x"},
      {"Response.Write((Request.QueryString('b') == 'x') + '')", "true"},
      {"lib.ECHO(Request.Form('t')); Response.Write(Request.QueryString('a').Item())", "标题1, 2"},
      {"Response.Write(Request.QueryString('b') + Request.QueryString.Count)", "xundefined"},
      // Nothing sent: Count 0, an Empty value (undefined to a script, nothing when written).
      {"var n = Request.Form('none'); Response.Write(n.Count + '|' + n + '|'); Response.Write(n); lib.ECHO(n)",
       "0|undefined|"},
      {"Response.Write(Request.QueryString)", "a=1&b=x&a=2"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunWithRequest(c.code), c.output) << c.code;
}

TEST(RequestItemsTest, AnIndexOutsideTheValuesIsAnError) {
  EXPECT_NE(RunWithRequest("Request.QueryString('a').Item(3)").find("error 9"), std::string::npos);
  EXPECT_NE(RunWithRequest("Request.Form('none').Item(1)").find("error 9"), std::string::npos);
}

}  // namespace
}  // namespace vrel::testing
