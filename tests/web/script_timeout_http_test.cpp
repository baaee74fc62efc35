// The limits of page scripts over real HTTP: endless pages on every worker end by the time-out,
// answered with a 500 and logged, and their workers serve the requests that wait behind them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/web/web_site.h"

namespace vrel {
namespace {

using testing::HttpReply;
using testing::WebSite;

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ScriptTimeoutHttpTest, EndlessPagesOnEveryWorkerEndByTheTimeOutAndFreeTheirWorkers) {
  constexpr int kWorkers = 16;
  const auto kTimeout = std::chrono::seconds(1);
  WebSite site;
  site.options().threads = kWorkers;
  site.options().script_limits.timeout_seconds = static_cast<int>(kTimeout.count());
  site.Write("/loop.asp", "<% Response.Write('never sent');\nwhile (true) {} %>");
  site.Write("/ok.asp", "<%= 'ok' %>");
  site.Host();

  // Twice as many endless pages as workers, all sent before the ordinary page. Each closes its
  // connection, so that no worker waits on an idle keep-alive connection once it has answered.
  std::vector<std::unique_ptr<Poco::Net::HTTPClientSession>> loops;
  for (int i = 0; i < 2 * kWorkers; ++i) {
    loops.push_back(site.Connect());
    Poco::Net::HTTPRequest request("GET", "/loop.asp", Poco::Net::HTTPMessage::HTTP_1_1);
    request.setKeepAlive(false);
    loops.back()->sendRequest(request).flush();
  }
  auto sent = std::chrono::steady_clock::now();
  HttpReply ok = site.Get("/ok.asp");
  auto answered = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "ok");
  EXPECT_LT(answered, 2 * kTimeout + std::chrono::seconds(1));

  for (auto& session : loops) {
    Poco::Net::HTTPResponse response;
    std::string body;
    Poco::StreamCopier::copyToString(session->receiveResponse(response), body);
    EXPECT_EQ(response.getStatus(), 500);
    EXPECT_EQ(body.find("never sent"), std::string::npos);
  }
  std::string log = site.Log();
  EXPECT_EQ(Count(log, "error 500 /loop.asp: /loop.asp, line 2: error -2147467259: ASP 0113: Script timed out"), 2 * kWorkers)
      << log;

  // Every worker is sound: as many ordinary pages at once as there were endless ones.
  std::vector<std::thread> clients;
  std::vector<HttpReply> replies(2 * kWorkers);
  for (HttpReply& reply : replies) clients.emplace_back([&site, &reply] { reply = site.Get("/ok.asp"); });
  for (std::thread& client : clients) client.join();
  for (const HttpReply& reply : replies) EXPECT_EQ(reply.body, "ok");
}

}  // namespace
}  // namespace vrel
