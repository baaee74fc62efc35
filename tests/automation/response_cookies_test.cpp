// Cookies a page script sets through Response.Cookies, as the classic host sets them: values,
// keys, expiry, path, domain and secure, and the Set-Cookie text a host sends for them.
#include <gtest/gtest.h>

#include <string>

#include "tests/automation/script_site.h"
#include "vrel/frame/host/encoding.h"
#include "vrel/frame/host/response.h"

namespace vrel::testing {
namespace {

std::string Sent(const ResponseCookie& cookie) {
  return SetCookieText(cookie, [](std::string_view text) { return UrlEncodeIn(text, "utf-8"); });
}

TEST(ResponseCookiesTest, PagesSetValuesKeysAndAttributes) {
  ScriptSite site;
  site.Write("/page.asp",
             "<% Response.Cookies('u') = 'a b';\n"
             "Response.Cookies('who')('name') = '张三'; Response.Cookies('who')('city') = 'x&y';\n"
             "Response.Cookies('who')('NAME') += '!';\n"
             "Response.Cookies('who').Expires = new Date(2030, 0, 1, 8, 0, 0);\n"
             "Response.Cookies('who').Path = '/admin'; Response.Cookies('who').Domain = 'example.com';\n"
             "Response.Cookies('who').Secure = true;\n"
             "Response.Cookies('old', 'v');\n"
             "Response.Write(Response.Cookies('who').HasKeys + ' ' + Response.Cookies('u').HasKeys + ' ' +\n"
             "Response.Cookies('who')('name')); %>");
  ScriptSite::Outcome page = site.Run("/page.asp");
  ASSERT_FALSE(page.failure) << (page.failure ? page.failure->Text() : "");
  EXPECT_EQ(page.result.body, "true false 张三!");
  ASSERT_EQ(page.result.cookies.size(), 3u);
  EXPECT_EQ(Sent(page.result.cookies[0]), "u=a+b; path=/");
  const ResponseCookie& who = page.result.cookies[1];
  EXPECT_EQ(who.expires.substr(0, 17), "Tue, 01-Jan-2030 ");
  EXPECT_TRUE(who.expires.ends_with(" GMT"));
  EXPECT_EQ(Sent(who), "who=name=%E5%BC%A0%E4%B8%89%21&city=x%26y; path=/admin; domain=example.com; expires=" +
                           who.expires + "; secure");
  EXPECT_EQ(Sent(page.result.cookies[2]), "old=v; path=/");
}

TEST(ResponseCookiesTest, AValueAndKeysReplaceEachOther) {
  ScriptSite site;
  EXPECT_EQ(site.Page("<% Response.Cookies('c')('k') = '1'; Response.Cookies('c') = 'plain';\n"
                      "var a = Response.Cookies('c').HasKeys;\n"
                      "Response.Cookies('d') = 'plain'; Response.Cookies('d')('k') = '2';\n"
                      "Response.Write(a + ' ' + Response.Cookies('d').HasKeys); %>"),
            "false true");
}

TEST(ResponseCookiesTest, LineBreaksAreRefused) {
  ScriptSite site;
  EXPECT_NE(site.Page("<% Response.Cookies('c')('k') = 'a\\r\\nSet-Cookie: x=1'; %>").find("FAILED"), std::string::npos);
  EXPECT_NE(site.Page("<% Response.Cookies('c').Domain = 'a\\nb'; %>").find("FAILED"), std::string::npos);
}

}  // namespace
}  // namespace vrel::testing
