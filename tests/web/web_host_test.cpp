// The web host over real HTTP on 127.0.0.1: request decoding, sessions, page ends, hidden files,
// limits, errors, per-thread state and the application lock.
#include "web/web_host.h"

#include <sys/socket.h>

#include <atomic>
#include <regex>
#include <thread>

#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include "tests/web/web_site.h"
#include "vrel/base/charset.h"
#include "vrel/frame/host/request.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

using testing::HttpReply;
using testing::WebSite;

// The page that echoes what the request brought.
constexpr const char* kEcho =
    "<% Response.Write(Request.QueryString('q') + '|' + Request.Form('t') + '|' + Request('t') + '|' +\n"
    "   Request.Cookies('c') + '|' + Request.ServerVariables('request_method')); %>";

struct EncodingCase {
  std::string codepage;
  std::string query;  // "中文" percent-encoded in the code page
  std::string form;
};

class WebEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(WebEncodingTest, QueryFormAndCookiesAreDecodedInTheSiteCodePage) {
  const EncodingCase& c = GetParam();
  WebSite site(c.codepage);
  site.Write("/echo.asp", kEcho);
  auto session = site.Connect();
  HttpReply reply = WebSite::Send(*session, "POST", "/echo.asp?q=" + c.query,
                                  {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", "c=" + c.query}},
                                  "t=" + c.form + "+x%26y");
  ASSERT_EQ(reply.status, 200) << site.Log();
  EXPECT_EQ(reply.response.getContentType(), "text/html; charset=" + c.codepage);
  EXPECT_EQ(ToUtf8(reply.body, c.codepage), "中文|标题 x&y|标题 x&y|中文|POST");

  // Multipart: fields decoded in the code page; the file kept as sent.
  std::string boundary = "----vrelboundary";
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\n" +
                     FromUtf8("标题", c.codepage) + "\r\n--" + boundary +
                     "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"" + FromUtf8("图.gif", c.codepage) +
                     "\"\r\nContent-Type: image/gif\r\n\r\nGIF89a\x01\x02\r\n--" + boundary + "--\r\n";
  std::string files;
  WebSite upload_site(c.codepage);
  upload_site.Host([&](web::WebHost& host) {
    host.Handle("/upload", [&] {
      auto& request = dynamic_cast<RequestData&>(HostRequest());
      HostResponse().Write(request.Form("t"));
      for (const UploadedFile& f : request.files) files += f.field + "," + f.filename + "," + f.content_type + "," + f.data;
    });
  });
  reply = upload_site.Post("/upload", "multipart/form-data; boundary=" + boundary, body);
  ASSERT_EQ(reply.status, 200) << upload_site.Log();
  EXPECT_EQ(ToUtf8(reply.body, c.codepage), "标题");
  EXPECT_EQ(files, "up,图.gif,image/gif,GIF89a\x01\x02");
}

INSTANTIATE_TEST_SUITE_P(CodePages, WebEncodingTest,
                         ::testing::Values(EncodingCase{"utf-8", "%E4%B8%AD%E6%96%87", "%E6%A0%87%E9%A2%98"},
                                           EncodingCase{"gbk", "%D6%D0%CE%C4", "%B1%EA%CC%E2"}),
                         [](const auto& info) { return info.param.codepage == "gbk" ? "gbk" : "utf8"; });

TEST(WebHostTest, SessionsLiveInACookieUntilAbandoned) {
  WebSite site;
  site.Write("/login.asp", "<% Session.user = 'tom'; Response.Write(Session.SessionID); %>");
  site.Write("/who.asp", "<% Response.Write(Session('user') === undefined ? '-' : Session('user')); %>");
  site.Write("/logout.asp", "<% Session.Abandon(); %>");

  // A page that stores nothing gets no session cookie.
  EXPECT_TRUE(site.Get("/who.asp").set_cookies.empty());

  HttpReply login = site.Get("/login.asp");
  ASSERT_EQ(login.set_cookies.size(), 1u);
  const std::string& cookie = login.set_cookies[0];
  EXPECT_EQ(login.body.size(), 32u);
  EXPECT_EQ(cookie.find_first_not_of("0123456789abcdef", 14), 46u) << cookie;
  EXPECT_EQ(cookie, "VRELSESSIONID=" + login.body + "; path=/; HttpOnly; SameSite=Lax");
  std::string sent = "VRELSESSIONID=" + login.body;

  EXPECT_EQ(site.Get("/who.asp", {{"Cookie", sent}}).body, "tom");
  EXPECT_EQ(site.Get("/who.asp", {{"Cookie", "VRELSESSIONID=0123456789abcdef0123456789abcdef"}}).body, "-");
  EXPECT_NE(site.Get("/login.asp").body, login.body) << "every new session gets its own identifier";

  HttpReply logout = site.Get("/logout.asp", {{"Cookie", sent}});
  ASSERT_EQ(logout.set_cookies.size(), 1u);
  EXPECT_NE(logout.set_cookies[0].find("expires=Thu, 01 Jan 1970"), std::string::npos);
  EXPECT_EQ(site.Get("/who.asp", {{"Cookie", sent}}).body, "-");
}

TEST(WebHostTest, RedirectAndPageEnd) {
  WebSite site;
  site.Write("/go.asp", "before<% Response.Redirect('/list.asp?p=2'); Response.Write('after'); %>");
  site.Write("/end.asp", "a<% Response.Write('b'); Response.End(); Response.Write('c'); %>d");
  HttpReply go = site.Get("/go.asp");
  EXPECT_EQ(go.status, 302);
  EXPECT_EQ(go.response.get("Location", ""), "/list.asp?p=2");
  EXPECT_EQ(go.body.find("after"), std::string::npos);
  HttpReply end = site.Get("/end.asp");
  EXPECT_EQ(end.status, 200);
  EXPECT_EQ(end.body, "ab");
}

TEST(WebHostTest, SourcesIncludesAndDataAreNeverServed) {
  WebSite site;
  site.Write("/inc/config.asp", "<% var secret = 'hunter2'; %>");
  site.Write("/lib/head.inc", "secret include");
  site.Write("/templates/inc/top.html", "<div>top</div>");
  site.Write("/news.asp", "<!--#include file=\"inc/config.asp\"--><% Response.Write('news'); %>");
  site.Write("/api.js", "Response.Write('from js');");
  site.Write("/data/site.db", "sqlite");
  site.Write("/.git/config", "git");
  site.Write("/images/func.js", "function $(id){}");
  site.Write("/images/style.css", "body{}");
  site.Write("/index.html", "<p>home</p>");
  site.Write("/map.asp",
             "<% try { Server.MapPath('../../etc/passwd'); Response.Write('mapped'); }\n"
             "   catch (e) { Response.Write('refused'); } %>");

  EXPECT_EQ(site.Get("/news.asp").body, "news");
  EXPECT_EQ(site.Get("/api.js").body, "from js");
  EXPECT_EQ(site.Get("/map.asp").body, "refused");
  for (const char* hidden : {"/inc/config.asp", "/Inc/config.asp", "/lib/head.inc", "/templates/inc/top.html", "/data/site.db", "/DATA/site.db", "/data/", "/.git/config",
                             "/news.asp~", "/missing.asp", "/../etc/passwd", "/images/%2e%2e/news.asp",
                             "/images/..%2fnews.asp", "/x%00.css"}) {
    HttpReply reply = site.Get(hidden);
    EXPECT_EQ(reply.status, 404) << hidden;
    EXPECT_EQ(reply.body.find("hunter2"), std::string::npos) << hidden;
  }
  HttpReply script = site.Get("/images/func.js");
  EXPECT_EQ(script.body, "function $(id){}");
  EXPECT_EQ(script.response.getContentType(), "application/javascript");
  EXPECT_EQ(site.Get("/").body, "<p>home</p>");

  HttpReply css = site.Get("/images/style.css");
  EXPECT_EQ(css.response.getContentType(), "text/css");
  std::string modified = css.response.get("Last-Modified", "");
  ASSERT_FALSE(modified.empty());
  HttpReply again = site.Get("/images/style.css", {{"If-Modified-Since", modified}});
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(site.Get("/images/style.css", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}).status, 200);
  EXPECT_EQ(WebSite::Send(*site.Connect(), "POST", "/images/style.css").status, 405);
}

TEST(WebHostTest, AnUncaughtErrorGivesAPlain500WithTheDetailsInTheLog) {
  WebSite site;
  site.Write("/bad.asp", "<% Response.Write('half'); var secret = 1;\nnosuchfunction(secret); %>");
  site.Write("/ok.asp", "ok");
  HttpReply reply = site.Get("/bad.asp");
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("500 Internal Server Error"), std::string::npos);
  EXPECT_EQ(reply.body.find("half"), std::string::npos);
  EXPECT_EQ(reply.body.find("nosuchfunction"), std::string::npos);
  std::string log = site.Log("\"GET /bad.asp HTTP/1.1\" 500");
  EXPECT_NE(log.find("/bad.asp, line 2"), std::string::npos) << log;
  EXPECT_NE(log.find("nosuchfunction"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /bad.asp HTTP/1.1\" 500"), std::string::npos) << log;
  EXPECT_EQ(site.Get("/ok.asp").body, "ok") << "the worker survives the error";

  // An exception escaping a C++ page ends the same way.
  WebSite cpp;
  cpp.Host([](web::WebHost& host) { host.Handle("/throw", [] { throw std::runtime_error("deep detail"); }); });
  reply = cpp.Get("/throw");
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body.find("deep detail"), std::string::npos);
  EXPECT_NE(cpp.Log("deep detail").find("deep detail"), std::string::npos);
}

TEST(WebHostTest, TheAccessLogHasALineInCommonLogFormatPerRequest) {
  WebSite site;
  site.Write("/ok.asp", "ok");
  site.Write("/a.txt", "static");
  site.Get("/ok.asp?x=1");
  site.Get("/a.txt");
  site.Get("/none.asp");
  std::string log = site.Log("/none.asp");
  const std::regex line(
      R"(127\.0\.0\.1 - - \[\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d \+0000\] "GET (\S+) HTTP/1\.1" (\d+) (\d+) (\d+(\.\d{1,3})?)ms)");
  std::vector<std::string> seen;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
    seen.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"/ok.asp?x=1 200 2", "/a.txt 200 6", "/none.asp 404 " +
                                            std::to_string(site.Get("/none.asp").body.size())}))
      << log;
}

TEST(WebHostTest, BodyAndHeaderLimits) {
  WebSite site;
  site.options().max_body_bytes = 1000;
  site.options().max_form_fields = 10;
  site.Write("/echo.asp", kEcho);
  EXPECT_EQ(site.Post("/echo.asp", "application/x-www-form-urlencoded", "t=" + std::string(990, 'a')).status, 200);
  EXPECT_EQ(site.Post("/echo.asp", "application/x-www-form-urlencoded", "t=" + std::string(1000, 'a')).status, 413);
  std::string fields;
  for (int i = 0; i < 11; ++i) fields += "f" + std::to_string(i) + "=1&";
  EXPECT_EQ(site.Post("/echo.asp", "application/x-www-form-urlencoded", fields).status, 400);
  EXPECT_EQ(site.Post("/echo.asp", "multipart/form-data; boundary=x", "not multipart").status, 400);

  // A chunked body without a length is bounded too.
  Poco::Net::StreamSocket socket(Poco::Net::SocketAddress("127.0.0.1", site.Host().port()));
  std::string chunked = "POST /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 5; ++i) chunked += "190\r\n" + std::string(400, 'b') + "\r\n";
  chunked += "0\r\n\r\n";
  socket.sendBytes(chunked.data(), static_cast<int>(chunked.size()));
  char buffer[512] = {};
  int got = socket.receiveBytes(buffer, sizeof buffer - 1);
  EXPECT_EQ(std::string(buffer, got > 0 ? got : 0).substr(0, 12), "HTTP/1.1 413");

  // A header line longer than the server library reads is refused without reaching a page.
  HttpReply huge = site.Get("/echo.asp", {{"X-Big", std::string(20000, 'h')}});
  EXPECT_EQ(huge.status, 400);
}

TEST(WebHostTest, SlowAndIdleClientsLoseTheirConnection) {
  WebSite site;
  site.options().io_timeout = std::chrono::seconds(1);
  site.options().keep_alive_timeout = std::chrono::seconds(1);
  site.options().max_keep_alive_requests = 3;
  site.options().threads = 2;
  site.Write("/ok.asp", "ok");

  // A client that never finishes its request is dropped after the time-out.
  Poco::Net::StreamSocket slow(Poco::Net::SocketAddress("127.0.0.1", site.Host().port()));
  slow.setReceiveTimeout(Poco::Timespan(10, 0));
  std::string partial = "GET /ok.asp HTTP/1.1\r\nHost: x\r\n";
  slow.sendBytes(partial.data(), static_cast<int>(partial.size()));
  auto start = std::chrono::steady_clock::now();
  char buffer[256];
  int got = slow.receiveBytes(buffer, sizeof buffer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(got == 0 || std::string(buffer, got).find(" 400 ") != std::string::npos);

  // The worker is free again; a keep-alive connection ends after its request budget.
  auto session = site.Connect();
  for (int i = 1; i <= 3; ++i) {
    HttpReply reply = WebSite::Send(*session, "GET", "/ok.asp");
    EXPECT_EQ(reply.body, "ok");
    EXPECT_EQ(reply.response.getKeepAlive(), i < 3) << i;
  }
  // Idle keep-alive connections are closed, so further clients get the two workers.
  auto idle1 = site.Connect();
  auto idle2 = site.Connect();
  EXPECT_EQ(WebSite::Send(*idle1, "GET", "/ok.asp").body, "ok");
  EXPECT_EQ(WebSite::Send(*idle2, "GET", "/ok.asp").body, "ok");
  EXPECT_EQ(site.Get("/ok.asp").body, "ok");
}

TEST(WebHostTest, EachWorkerKeepsItsOwnThreadState) {
  WebSite site;
  site.options().threads = 2;
  site.Host([](web::WebHost& host) {
    host.Handle("/set", [] { ThreadSettings().Title = Variant(HostRequest().QueryString("v")); });
    host.Handle("/get", [] { HostResponse().Write(ThreadSettings().Title.ToString()); });
  });
  // A keep-alive connection stays on its worker thread, so each sees only its own settings.
  auto a = site.Connect();
  auto b = site.Connect();
  WebSite::Send(*a, "GET", "/set?v=A");
  WebSite::Send(*b, "GET", "/set?v=B");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(WebSite::Send(*a, "GET", "/get").body, "A");
    EXPECT_EQ(WebSite::Send(*b, "GET", "/get").body, "B");
  }
}

TEST(WebHostTest, EveryPageStartsFromFreshGlobalsOnItsWorker) {
  WebSite site;
  site.options().threads = 1;
  site.Write("/taint.asp",
             "<% Array.prototype.leak = 'a'; Object.prototype.x = 1; leaked = 'g'; Error.prototype.number = 7; %>set");
  site.Write("/look.asp", "<%= typeof [].leak + ',' + typeof leaked + ',' + ({}).x + ',' + new TypeError('t').number %>");
  site.Write("/a.txt", "static");
  // One connection, so that every page runs on the one worker and its one script heap.
  auto connection = site.Connect();
  for (const char* between : {"/look.asp", "/a.txt", "/taint.asp"}) {
    SCOPED_TRACE(between);
    EXPECT_EQ(WebSite::Send(*connection, "GET", "/taint.asp").body, "set");
    EXPECT_EQ(WebSite::Send(*connection, "GET", between).status, 200);
    EXPECT_EQ(WebSite::Send(*connection, "GET", "/look.asp").body, "undefined,undefined,undefined,-2146823281");
  }
}

TEST(WebHostTest, ApplicationLockHoldsUnderConcurrentRequestsAndIsReleasedAtPageEnd) {
  WebSite site;
  site.options().threads = 8;
  site.Write("/count.asp",
             "<% Application.Lock(); var n = Application('n') || 0;\n"
             "   for (var i = 0, s = ''; i < 200; i++) s += i;\n"
             "   Application.n = n + 1; Application.UnLock(); Response.Write(Application('n')); %>");
  site.Write("/forget.asp", "<% Application.Lock(); Application.forgot = 1; %>");
  site.Write("/read.asp", "<% Response.Write(Application('n')); %>");
  site.Host();
  ASSERT_EQ(site.Get("/forget.asp").status, 200);  // ends holding the lock

  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&] {
      auto session = site.Connect();
      for (int i = 0; i < 25; ++i) {
        if (WebSite::Send(*session, "GET", "/count.asp").status != 200) ++failures;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(site.Get("/read.asp").body, "200");
}

TEST(WebHostTest, ServerVariablesAndResponseHeaders) {
  WebSite site;
  site.Write("/sv.asp",
             "<% var names = ['SCRIPT_NAME', 'URL', 'PATH_INFO', 'QUERY_STRING', 'SERVER_NAME', 'HTTP_HOST',\n"
             "   'REMOTE_ADDR', 'HTTP_USER_AGENT', 'INSTANCE_ID', 'http_x_forwarded_for'];\n"
             "   for (var i = 0; i < names.length; i++) Response.Write(Request.ServerVariables(names[i]) + '|');\n"
             "   Response.CharSet = 'gbk'; Response.Write('中'); %>");
  uint16_t port = site.Host().port();
  HttpReply reply = site.Get("/sub/../sv.asp?a=1", {{"User-Agent", "probe/1"}, {"Host", "example.test:" + std::to_string(port)}});
  EXPECT_EQ(reply.status, 404) << "a path with a parent step is not a site path";
  reply = site.Get("/sv.asp?a=1", {{"User-Agent", "probe/1"}, {"Host", "example.test:" + std::to_string(port)}});
  EXPECT_EQ(reply.response.getContentType(), "text/html; charset=gbk");
  EXPECT_EQ(ToUtf8(reply.body, "gbk"), "/sv.asp|/sv.asp|/sv.asp|a=1|example.test|example.test:" + std::to_string(port) +
                                           "|127.0.0.1|probe/1|1||中");
}

TEST(WebHostTest, StopReturnsWithIdleConnectionsOpen) {
  WebSite site;
  site.options().keep_alive_timeout = std::chrono::seconds(30);
  site.Write("/ok.asp", "ok");
  auto idle = site.Connect();
  EXPECT_EQ(WebSite::Send(*idle, "GET", "/ok.asp").body, "ok");
  auto start = std::chrono::steady_clock::now();
  site.Host().Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST(WebHostResponseTest, CookiesHeadersAndStatusOfAPageReachTheBrowser) {
  WebSite site("gbk");
  site.Write("/r.asp",
             "<% Response.Cookies('name', '中 文&x'); Response.AddHeader('X-Probe', 'yes');\n"
             "   Response.CacheControl = 'no-cache'; Response.Status = '404 Not Here'; Response.Write('gone'); %>");
  site.Write("/c.asp", "<% Response.Write(Request.Cookies('name')); %>");
  HttpReply reply = site.Get("/r.asp");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.response.getReason(), "Not Here");
  EXPECT_EQ(reply.body, "gone");
  EXPECT_EQ(reply.response.get("X-Probe", ""), "yes");
  EXPECT_EQ(reply.response.get("Cache-Control", ""), "no-cache");
  ASSERT_EQ(reply.set_cookies.size(), 1u);
  EXPECT_EQ(reply.set_cookies[0], "name=%D6%D0+%CE%C4%26x; path=/");
  std::string value = reply.set_cookies[0].substr(0, reply.set_cookies[0].find(';'));
  EXPECT_EQ(ToUtf8(site.Get("/c.asp", {{"Cookie", value}}).body, "gbk"), "中 文&x");

  HttpReply head = WebSite::Send(*site.Connect(), "HEAD", "/c.asp");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
}

}  // namespace
}  // namespace vrel
