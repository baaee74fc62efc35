/*
 * Runs small script pages through a MemoryHost and checks what each page sees and what it leaves
 * behind. A PageRequest goes in, the page body reaches its request, server, response, session and
 * application through the current object context, and a PageResult comes out. The host outlives
 * its pages, so tests that run several pages on one host show what carries over. The last test
 * calls the URL decoding functions directly, without a host.
 */
#include "vrel/frame/host/memory_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/lib_page.h"
#include "vrel/base/error.h"
#include "vrel/frame/host/component_registry.h"
#include "vrel/frame/host/encoding.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/host_objects.h"

namespace vrel {
namespace {

ObjectContext& Context() { return *CurrentObjectContext(); }

TEST(MemoryHostTest, RequestCollectionsAreDecodedInTheCodePage) {
  MemoryHost host("/", "gbk");
  PageRequest request;
  // The escapes %D0%C2 and %CE%C5 are the GBK byte pairs of the two characters in 新闻. The
  // parameters a and A differ only in case, so they fall under one name.
  request.query_string = "key=%D0%C2%CE%C5&a=1&A=2&plus=a+b%2B";
  request.form = {{"title", "表单"}};
  request.cookies = {{"who", "me"}};
  request.server_variables = {{"HTTP_USER_AGENT", "test-agent"}};
  testing::RunPage(host, request, [] {
    const Request& r = *Context().request;
    EXPECT_EQ(r.QueryString(), "key=%D0%C2%CE%C5&a=1&A=2&plus=a+b%2B");
    EXPECT_EQ(r.QueryString("KEY"), "新闻");
    // Repeated values are joined in request order with a comma and a space: a=1 and A=2 give "1,
    // 2".
    EXPECT_EQ(r.QueryString("a"), "1, 2");
    EXPECT_EQ(r.QueryString("plus"), "a b+");
    EXPECT_EQ(r.Item("title"), "表单");
    EXPECT_EQ(r.Item("who"), "me");
    EXPECT_EQ(r.Item("missing"), "");
    EXPECT_EQ(r.ServerVariables("http_user_agent"), "test-agent");
    EXPECT_EQ(r.ServerVariables("SCRIPT_NAME"), "/default.asp");
    EXPECT_EQ(r.ServerVariables("absent"), "");
  });
}

TEST(MemoryHostTest, ServerEncodesAndMapsWithinTheSite) {
  MemoryHost host("/var/www/site", "gbk");
  PageRequest request;
  request.script_name = "/admin/news.asp";
  testing::RunPage(host, request, [] {
    const Server& s = *Context().server;
    // The space becomes a plus, and the hyphen, underscore and dot are escaped too, although many
    // URL encoders leave those three alone.
    EXPECT_EQ(s.URLEncode("新闻 a-b_c.d"), "%D0%C2%CE%C5+a%2Db%5Fc%2Ed");
    EXPECT_EQ(s.HTMLEncode("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
    // A relative path starts at the folder of the running script, here /admin; a leading slash
    // starts at the site root instead.
    EXPECT_EQ(s.MapPath("data/site.mdb"), "Z:\\var\\www\\site\\admin\\data\\site.mdb");
    EXPECT_EQ(s.MapPath("/db/site.mdb"), "Z:\\var\\www\\site\\db\\site.mdb");
    EXPECT_EQ(s.MapPath("../up.asp"), "Z:\\var\\www\\site\\up.asp");
    EXPECT_EQ(s.MapPath("/"), "Z:\\var\\www\\site");
    // From /admin one ".." reaches the site root and the second would leave it, so this throws.
    // The next case shows that backslashes count as separators as well.
    EXPECT_THROW(s.MapPath("../../etc/passwd"), ScriptError);
    EXPECT_THROW(s.MapPath("/..\\..\\etc"), ScriptError);
  });
  MemoryHost utf8("/srv", "utf-8");
  testing::RunPage(utf8, {}, [] { EXPECT_EQ(Context().server->URLEncode("新"), "%E6%96%B0"); });
}

TEST(MemoryHostTest, ResponseBuffersAndEnds) {
  MemoryHost host;
  PageResult r = host.Run({}, [] {
    Response& out = *Context().response;
    out.Write("a");
    out.AddHeader("X-Test", "1");
    ResponseCookie cookie;
    cookie.name = "c";
    cookie.value = "v";
    out.SetCookie(cookie);
    EXPECT_THROW(out.AddHeader("X-Bad", "1\r\nSet-Cookie: y"), ScriptError);
    out.CharSet("utf-8");
    out.End();
    out.Write("b");  // dropped after the end
  });
  EXPECT_EQ(r.body, "a");
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(r.ran_to_end);  // Response.End returns to its caller
  EXPECT_EQ(r.charset, "utf-8");
  // Only X-Test is there: the refused X-Bad header left nothing behind, and the cookie is kept in
  // its own list.
  ASSERT_EQ(r.headers.size(), 1u);
  ASSERT_EQ(r.cookies.size(), 1u);
  EXPECT_EQ(r.EncodedBody("gbk"), "a");
}

TEST(MemoryHostTest, APageCutShortByAPageEndDidNotRunToItsEnd) {
  MemoryHost host;
  PageResult r = host.Run({}, [] {
    Context().response->Write("a");
    Context().response->End();
    // End alone returns to its caller, as the test above shows; the exception is what cuts the
    // page short and makes ran_to_end false while ended stays true.
    throw PageEnd{};
  });
  EXPECT_EQ(r.body, "a");
  EXPECT_TRUE(r.ended);
  EXPECT_FALSE(r.ran_to_end);
  EXPECT_TRUE(host.Run({}, [] {}).ran_to_end);
}

TEST(MemoryHostTest, BodyIsEncodedInTheResponseCharSet) {
  MemoryHost host("/", "gbk");
  PageResult r = host.Run({}, [] { Context().response->Write("中"); });
  EXPECT_EQ(r.EncodedBody(host.codepage()), "\xD6\xD0");
}

TEST(MemoryHostTest, SessionAndApplicationCarryOverBetweenPages) {
  MemoryHost host;
  PageRequest first;
  first.session = {{"username", "admin"}};
  testing::RunPage(host, first, [] {
    Context().application->Set("Hits", 1);
    EXPECT_EQ(Context().session->Get("USERNAME").Str(), "admin");
  });
  // This request brings no session values, so the name read below can only come from what the host
  // kept from the first page.
  testing::RunPage(host, {}, [] {
    EXPECT_EQ(Context().application->Get("hits").ToLong(), 1);
    EXPECT_EQ(Context().session->Get("username").Str(), "admin");
    Context().session->Abandon();
  });
  // After Abandon the next page finds the value Empty, not an empty string or an error.
  testing::RunPage(host, {}, [] { EXPECT_TRUE(Context().session->Get("username").IsEmpty()); });
}

TEST(MemoryHostTest, ApplicationLockHoldsOtherWritersAndIsReleasedAtPageEnd) {
  MemoryHost host;
  std::atomic<bool> locked{false};
  std::atomic<bool> written{false};
  // The page that takes the lock runs in a second thread, while the main thread runs a competing
  // page on the same host.
  std::thread page([&] {
    testing::RunPage(host, {}, [&] {
      Context().application->Lock();
      Context().application->Set("n", 1);
      // Set only once the lock is held. The main thread spins on this flag, so its write cannot
      // slip in before the lock.
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // If Set did not wait, the other page would have had 100 ms to store its 2 and raise the
      // flag.
      EXPECT_FALSE(written);  // the other page waits for the lock
      // The page ends still holding the lock: the host releases it.
    });
  });
  while (!locked) std::this_thread::yield();
  host.Run({}, [&] {
    Context().application->Set("n", 2);
    written = true;
  });
  page.join();
  // The value 2 shows the order: the locking page stored 1 first, and the waiting write followed
  // after the release.
  EXPECT_EQ(host.application().Get("n").ToLong(), 2);
  EXPECT_FALSE(host.application().LockedByThisThread());
}

class Probe : public Object {
 public:
  std::string TypeName() const override { return "Probe"; }
};

TEST(MemoryHostTest, CreateObjectGoesThroughTheRegistry) {
  MemoryHost host;
  testing::RunPage(host, {}, [] {
    const Server& s = *Context().server;
    EXPECT_THROW(s.CreateObject("Vrel.Test.Probe"), ScriptError);
    {
      // The override lasts until the end of this block, which is why the same name fails both
      // before and after it.
      RegistryOverride probe("Vrel.Test.Probe", [] { return std::make_shared<Probe>(); });
      EXPECT_EQ(s.CreateObject("vrel.test.PROBE")->TypeName(), "Probe");
      // A null factory hides the outer override, so the name fails as if it were not registered.
      // Locals are destroyed in reverse order, so this one goes before the one it covers.
      RegistryOverride missing("Vrel.Test.Probe", nullptr);
      try {
        s.CreateObject("Vrel.Test.Probe");
        FAIL() << "created a removed component";
      } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), err::kCannotCreateObject);
      }
    }
    EXPECT_THROW(s.CreateObject("Vrel.Test.Probe"), ScriptError);
  });
}

TEST(MemoryHostTest, UrlDecodingKeepsBrokenEscapes) {
  // %25 becomes a percent sign and the plus a space; %zz is not hexadecimal and %4 is a digit
  // short, so both stay as written.
  EXPECT_EQ(UrlDecodeIn("100%25+%zz%4", "utf-8"), "100% %zz%4");
  ValueCollection values;
  // Each piece splits at its first equals sign, so b gets "1=2". The four entries are a, the
  // nameless one with x, b and c; the empty piece between the two ampersands adds no fifth.
  ParseUrlEncoded("a&=x&b=1=2&&c=", "utf-8", values);
  EXPECT_EQ(values.Get("a"), "");
  EXPECT_EQ(values.Get("b"), "1=2");
  EXPECT_TRUE(values.Has("c"));
  EXPECT_EQ(values.Count(), 4u);
}

}  // namespace
}  // namespace vrel
