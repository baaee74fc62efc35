/*
 * Checks what the output and helper methods of Lib write into a page and whether the page goes on
 * afterwards. Each test builds a request, runs a page with a fresh Lib and compares the body,
 * status or location of the PageResult. Methods that end the page, such as Die, Alert and Go
 * without a delay, never return to the page function; those runs pass EndsEarly, and a went_on
 * flag often proves that the next statement was not reached. The rest covers number tests, client
 * addresses and text width.
 */
#include <gtest/gtest.h>

#include "vrel/base/error.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

// The default script makes $this read "news.asp" in the expected texts of this file.
PageRequest Page(std::string script = "/news.asp", NameValues form = {}) {
  PageRequest request;
  request.script_name = std::move(script);
  request.form = std::move(form);
  return request;
}

using testing::RunLibPage;

TEST(LibOutputTest, EchoReplacesThisAndBreaks) {
  PageResult r = RunLibPage(Page(), [](Lib& lib) {
    lib.ECHO("go to $this", true);
    // Null writes nothing, so in the expected body 12.5 follows directly on the first break, which
    // came from the true argument of the first call.
    lib.ECHO(Variant::Null());
    lib.ECHO(12.5);
    lib.Br();
  });
  EXPECT_EQ(r.body, "go to news.asp<br />12.5<br />");
}

TEST(LibOutputTest, DieWritesAndEndsThePage) {
  bool went_on = false;
  PageResult r = RunLibPage(Page(), [&](Lib& lib) {
    lib.ECHO("a");
    lib.Die("stop at $this");
    went_on = true;
  }, testing::EndsEarly());
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.body, "astop at news.asp");
}

TEST(LibOutputTest, GoRedirects) {
  struct Case {
    const char* address;
    NameValues form;
    const char* location;
  };
  // An address that starts with a question mark gets the script name in front, and $p is filled
  // from the request: p=3 turns "?act=list&p=$p" into "news.asp?act=list&p=3". An empty address
  // falls back to the url parameter, and then to the script itself.
  const Case cases[] = {
      {"?act=list&p=$p", {{"p", "3"}}, "news.asp?act=list&p=3"},
      {"$this?id=1", {}, "news.asp?id=1"},
      {"", {{"url", "list.asp?p=2"}}, "list.asp?p=2"},
      {"", {}, "news.asp"},
      // A return address from the request may only lead within the site.
      {"", {{"url", "http://evil.example/"}}, "news.asp"},
      {"", {{"url", "//evil.example/"}}, "news.asp"},
      {"", {{"url", "\\\\evil.example\\"}}, "news.asp"},
      {"", {{"url", "/\\evil.example"}}, "news.asp"},
      {"", {{"url", "javascript:alert(1)"}}, "news.asp"},
      {"", {{"url", "/admin/list.asp?a=b:c"}}, "/admin/list.asp?a=b:c"},
  };
  for (const Case& c : cases) {
    bool went_on = false;
    PageResult r = RunLibPage(Page("/news.asp", c.form), [&](Lib& lib) {
      // Written before the redirect and expected to vanish: the body of a redirected page is
      // empty.
      lib.ECHO("dropped");
      lib.Go(c.address);
      went_on = true;
    }, testing::EndsEarly());
    EXPECT_FALSE(went_on);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, c.location) << c.address;
    EXPECT_EQ(r.body, "");
  }
}

TEST(LibOutputTest, GoWithADelayWritesATimedScriptAndGoesOn) {
  bool went_on = false;
  PageResult r = RunLibPage(Page(), [&](Lib& lib) {
    // With a delay the redirect is left to a script in the browser, so Go returns and the page
    // runs to its end.
    lib.Go("", 2000);
    went_on = true;
  });
  EXPECT_TRUE(went_on);
  EXPECT_EQ(r.body, "<script>setTimeout(\"location.href='news.asp';\",2000);</script>");

  // Neither quotes (doubled by Getvar) nor a closing tag from the request can leave the script's strings.
  r = RunLibPage(Page("/news.asp", {{"url", "a.asp?x=';alert(1);//\"</script>"}}), [](Lib& lib) { lib.Go("", 10); });
  // The quote is doubled first and each one then escaped, giving %27%27; the double quote becomes
  // %22 and the angle brackets %3C and %3E. Semicolons and slashes pass unchanged.
  EXPECT_EQ(r.body,
            "<script>setTimeout(\"location.href='a.asp?x=%27%27;alert(1);//%22%3C/script%3E';\",10);</script>");
  // The delay ends up in the script as a bare number, outside any quotes, so text that is not a
  // number is refused.
  r = RunLibPage(Page(), [](Lib& lib) { EXPECT_THROW(lib.Go("a.asp", "1);alert(1"), ScriptError); });
}

TEST(LibOutputTest, RedirectRefusesLineBreaks) {
  PageResult r = RunLibPage(Page(), [](Lib& lib) {
    EXPECT_THROW(lib.Go("a.asp\r\nSet-Cookie: x=1"), ScriptError);
  });
  // The exception was caught inside the page and no redirect had been set, so the status is still
  // the normal one.
  EXPECT_EQ(r.status, 200);
}

TEST(LibOutputTest, AlertWritesAScriptAndEndsThePage) {
  PageResult r = RunLibPage(Page(), [](Lib& lib) { lib.Alert("保存成功"); }, testing::EndsEarly());
  // Without an address the script goes one step back in the browser's history; with one, as below,
  // it sets location.href.
  EXPECT_EQ(r.body, "<script>alert(\"保存成功\");javascript:history.go(-1);</script>");
  EXPECT_TRUE(r.ended);
  bool went_on = false;
  r = RunLibPage(Page(), [&](Lib& lib) {
    lib.Alert("say \"hi\"", "list.asp");
    went_on = true;
  }, testing::EndsEarly());
  EXPECT_FALSE(went_on);
  // The quotes of the message are written with a backslash, so they do not close the string passed
  // to alert.
  EXPECT_EQ(r.body, "<script>alert(\"say \\\"hi\\\"\");location.href='list.asp'</script>");
  r = RunLibPage(Page(), [](Lib& lib) { lib.Alert("ok", "$this?act=list"); }, testing::EndsEarly());
  EXPECT_EQ(r.body, "<script>alert(\"ok\");location.href='news.asp?act=list'</script>");
}

TEST(LibOutputTest, RunTimeCountsQueries) {
  RunLibPage(Page(), [](Lib& lib) {
    lib.DataQuerys = 3;
    std::string text = lib.RunTime(true).Str();
    // The prefix "0.0" expects the page to take less than a tenth of a second.
    EXPECT_TRUE(text.starts_with("<div class=\"footer\">Processed in 0.0")) << text;
    EXPECT_TRUE(text.ends_with(" second(s), 3 queries.</div>")) << text;
    std::string plain = lib.RunTime().Str();
    // Five decimals exactly.
    size_t point = plain.find('.');
    EXPECT_EQ(plain.find(' ', point), point + 6) << plain;
  });
}

TEST(LibOutputTest, IifIsNumAndGetIp) {
  PageRequest request = Page();
  request.server_variables = {{"HTTP_X_FORWARDED_FOR", "10.0.0.1, 10.0.0.2"}};
  RunLibPage(request, [](Lib& lib) {
    // Null counts as false. The third argument may be left out, and a false condition then gives
    // an empty text; a text that is neither a number nor a truth word throws.
    EXPECT_EQ(lib.IIF(Variant::Null(), "a", "b").Str(), "b");
    EXPECT_EQ(lib.IIF(1, "a").Str(), "a");
    EXPECT_EQ(lib.IIF(0, "a").Str(), "");
    EXPECT_EQ(lib.IIF("True", "a").Str(), "a");
    EXPECT_THROW(lib.IIF("maybe", "a"), ScriptError);

    // A minus sign, a fraction, surrounding spaces and an exponent are accepted; thousands commas,
    // a leading plus and the empty text are not.
    for (const char* yes : {"12", "-3", "4.5", " 7 ", "1e3"}) EXPECT_TRUE(lib.IsNum(yes)) << yes;
    for (const char* no : {"1,000", "+5", "abc", ""}) EXPECT_FALSE(lib.IsNum(no)) << no;
    EXPECT_FALSE(lib.IsNum(Variant::Null()));
    // False although the value is a number, so IsNum is stricter than a check of the type.
    EXPECT_FALSE(lib.IsNum(1E+20));
    EXPECT_TRUE(lib.IsNum(42));

    EXPECT_EQ(lib.GetIP().Str(), "10.0.0.1, 10.0.0.2");
  });
  // The fourth address carries a quote, and the result ends after the third.
  request.server_variables = {{"HTTP_X_FORWARDED_FOR", "1.1.1.1, 2.2.2.2, 3.3.3.3, 4.4.4.4'"}};
  RunLibPage(request, [](Lib& lib) { EXPECT_EQ(lib.GetIP().Str(), "1.1.1.1, 2.2.2.2, 3.3.3.3"); });
  request.server_variables = {{"REMOTE_ADDR", "192.168.1.9"}};
  RunLibPage(request, [](Lib& lib) { EXPECT_EQ(lib.GetIP().Str(), "192.168.1.9"); });
}

TEST(LibOutputTest, StrLenMeasuresAndCuts) {
  RunLibPage(Page(), [](Lib& lib) {
    EXPECT_EQ(lib.StrLen("abc中文").Type(), VarType::Integer);
    // Width counts columns: three letters take one each and two Chinese characters two each, 3 + 4
    // = 7.
    EXPECT_EQ(lib.StrLen("abc中文").ToLong(), 7);
    // The explicit length 4 keeps the zero byte and what follows it; a plain literal would end at
    // the zero.
    EXPECT_EQ(lib.StrLen(std::string("a\0b\1", 4)).ToLong(), 6);  // codes 0 and 1 count two
    // The two half-width kana count one each, the two full-width kana and the wide letter two
    // each: 2 + 4 + 2 = 8.
    EXPECT_EQ(lib.StrLen("ｶﾀカナＡ").ToLong(), 8);

    struct Case {
      const char* text;
      Variant limit;
      const char* cut;
    };
    // The character that reaches the limit is kept: in "ab中d" the wide character takes the width
    // from 2 to 4, past 3, and the cut comes after it. "abc" gets the tail although nothing is
    // removed. A limit that is negative, signed with a plus or not a number means no cut.
    const Case cases[] = {
        {"abcdef", 3, "abc…"},  {"abc", 3, "abc…"},   {"ab中d", 3, "ab中…"},
        {"ab", 3, "ab"},        {"abcdef", -1, "abcdef"}, {"abcdef", "+3", "abcdef"},
        {"abcdef", "1,2", "abcdef"}, {"abcdef", "x", "abcdef"},
    };
    for (const Case& c : cases) EXPECT_EQ(lib.StrLen(c.text, c.limit, "…").Str(), c.cut) << c.text;

    // One more than 32767, the largest value of the 16-bit Integer that StrLen returns. The next
    // case passes that bound by columns, with fewer characters.
    EXPECT_THROW(lib.StrLen(std::string(32768, 'a')), ScriptError);
    std::string wide;
    for (int i = 0; i < 20000; ++i) wide += "中";  // 20,000 characters, 40,000 columns
    try {
      lib.StrLen(wide);
      FAIL() << "no overflow";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kOverflow);
    }
  });
}

TEST(LibOutputTest, WritingAfterTheEndIsDropped) {
  // A page that called Die cannot run a statement afterwards.
  int statements = 0;
  PageResult r = RunLibPage(Page(), [&](Lib& lib) {
    lib.Die("bye");
    ++statements;
    lib.ECHO("late");
  }, testing::EndsEarly());
  EXPECT_EQ(statements, 0);
  EXPECT_EQ(r.body, "bye");
}

}  // namespace
}  // namespace vrel
