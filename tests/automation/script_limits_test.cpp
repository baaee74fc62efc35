// The limits of a page script on the in-memory host: its time (Server.ScriptTimeout), its heap, and
// deep recursion; each ends the page, and the next page on the same thread runs as usual.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/automation/script_site.h"
#include "vrel/automation/component_progids.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/host/server.h"

namespace vrel {
namespace {

using testing::ScriptSite;

constexpr int kScriptTimedOut = -2147467259;  // 0x80004005, ASP 0113

class ScriptLimitsTest : public ::testing::Test {
 protected:
  ScriptLimitsTest() { RegisterAutomationComponents(); }

  // Runs `source` as /page.asp under the host's limits `limits`, as the web host sets them from
  // its options.
  ScriptSite::Outcome Run(const std::string& source, ScriptLimits limits) {
    site_.Write("/page.asp", source);
    PageRequest request;
    request.script_name = "/page.asp";
    ScriptSite::Outcome outcome;
    outcome.result = site_.host().Run(request, [&] {
      CurrentObjectContext()->server = std::make_shared<SiteServer>(site_.root(), "/page.asp", "utf-8", limits);
      outcome.failure = RunPageScript(site_.root(), "/page.asp", "utf-8");
    });
    return outcome;
  }

  // A page every limit lets through, on the same thread after a page that a limit ended.
  void ExpectTheNextPageRuns(ScriptLimits limits) {
    ScriptSite::Outcome next = Run("<% var a = []; for (var i = 0; i < 1000; i++) a.push({i: i}); %><%= a.length %>",
                                   limits);
    EXPECT_FALSE(next.failure) << next.failure->Text();
    EXPECT_EQ(next.result.body, "1000");
    EXPECT_EQ(site_.Page("<%= Server.ScriptTimeout %>"), "90");
  }

  ScriptSite site_;
};

TEST_F(ScriptLimitsTest, APageThatRunsPastItsTimeEndsWithScriptTimedOut) {
  const ScriptLimits one_second{1};
  const char* kEndless[] = {
      "<% Response.Write('before');\nwhile (true) {} %>",
      // Neither a catch clause nor a finally block runs again once the time is up.
      "<% try {\n  for (;;) { Math.sqrt(2); }\n} catch (e) { Response.Write('caught'); while (true) {} }\n"
      "finally { Response.Write('finally'); } %>",
      // Inside a function the engine's own code calls back.
      "<% [1, 2].forEach(function () {\n  while (true) { Response.Write(''); }\n}); %>",
  };
  for (const char* source : kEndless) {
    auto start = std::chrono::steady_clock::now();
    ScriptSite::Outcome outcome = Run(source, one_second);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(outcome.failure) << source;
    EXPECT_EQ(outcome.failure->number, kScriptTimedOut);
    EXPECT_EQ(outcome.failure->description.substr(0, 26), "ASP 0113: Script timed out");
    EXPECT_EQ(outcome.failure->file, "/page.asp");
    EXPECT_EQ(outcome.failure->line, 2) << source;
    EXPECT_EQ(outcome.result.body.find("caught"), std::string::npos);
    EXPECT_EQ(outcome.result.body.find("finally"), std::string::npos);
    EXPECT_GE(elapsed, std::chrono::seconds(1));
    ExpectTheNextPageRuns(one_second);
  }
}

TEST_F(ScriptLimitsTest, APageMayRaiseItsTimeButNotLowerIt) {
  // The page's time counts from its start and follows the property as soon as it is set.
  ScriptSite::Outcome outcome =
      Run("<% Server.ScriptTimeout = 0; Response.Write(Server.ScriptTimeout + ',');\n"
          "Server.ScriptTimeout = 3; Response.Write(Server.ScriptTimeout + ',');\n"
          "var start = new Date().getTime(); while (new Date().getTime() - start < 1500) {}\n"
          "Response.Write('done'); %>",
          ScriptLimits{1});
  EXPECT_FALSE(outcome.failure) << outcome.failure->Text();
  EXPECT_EQ(outcome.result.body, "1,3,done");
  EXPECT_EQ(site_.Page("<% Server.ScriptTimeout = 1e10; %>"), "FAILED /page.asp, line 1: error 6: Overflow");
}

TEST_F(ScriptLimitsTest, APageThatEndsItselfIsNotTimedOut) {
  ScriptSite::Outcome outcome = Run("<% Response.Write('x'); Response.End(); while (true) {} %>", ScriptLimits{1});
  EXPECT_FALSE(outcome.failure) << outcome.failure->Text();
  EXPECT_EQ(outcome.result.body, "x");
}

TEST_F(ScriptLimitsTest, APageThatFillsItsHeapEndsWithOutOfMemory) {
  const ScriptLimits small_heap{90, size_t{48} << 20};
  const char* kRunaway[] = {
      // A string doubled until the limit; flattened each time, so that its characters are real.
      "<% var s = 'x';\nwhile (true) { s = s + s; s.indexOf('y'); } %>",
      // Elements outside the collected heap, and objects inside it.
      "<% var a = [];\nwhile (true) a.push(a.length); %>",
      "<% var a = [];\nwhile (true) a.push({n: a.length, t: 'item ' + a.length}); %>",
      // A page that catches the engine's error still ends.
      "<% try { var a = [];\nwhile (true) a.push({n: a.length}); } catch (e) { a = null; Response.Write('caught'); } %>",
  };
  for (const char* source : kRunaway) {
    ScriptSite::Outcome outcome = Run(source, small_heap);
    ASSERT_TRUE(outcome.failure) << source;
    EXPECT_EQ(outcome.failure->Text().substr(0, 40), "/page.asp, line 2: error 7: Out of memor") << source;
    EXPECT_EQ(outcome.result.body.find("caught"), std::string::npos);
    ExpectTheNextPageRuns(small_heap);
  }
}

TEST_F(ScriptLimitsTest, DeepRecursionIsAnErrorThePageMayCatch) {
  // The engine's own error for it, whatever its number and text.
  std::string failed = site_.Page("<% function down(n) { return down(n + 1) + 1; }\ndown(0); %>");
  EXPECT_EQ(failed.substr(0, 32), "FAILED /page.asp, line 1: error ") << failed;
  EXPECT_EQ(site_.Page("<% function down(n) { return down(n + 1) + 1; }\n"
                       "try { down(0); } catch (e) { Response.Write('caught'); } %>"),
            "caught");
  ExpectTheNextPageRuns(ScriptLimits{});
}

}  // namespace
}  // namespace vrel
