// `vrel run`: the command built next to this test binary, run on a site in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/automation/script_site.h"
#include "tests/support/vrel_command.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;
using testing::ScriptSite;

using testing::CommandResult;
using Result = CommandResult;

class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { VREL_REQUIRE_COMMAND(); }

  Result Run(const std::vector<std::string>& args) {
    return testing::RunVrelCommand(site_.root(), "run" + testing::ShellWords(args), site_.root() + "/.stderr");
  }

  ScriptSite site_;
};

TEST_F(RunCommandTest, RunsAPageWithTheRequestOfTheCommandLine) {
  site_.Write("/news/list.asp",
              "<% var lib = Server.CreateObject('Vrel.Lib'); %>"
              "<%= lib.This %>|<%= Request.ServerVariables('SCRIPT_NAME') %>|<%= lib.This_p %>|<%= lib.This_key %>|"
              "<%= Request.Form('title') %>|<%= Request.Cookies('who') %>|<%= lib.GetIP() %>|<%= Session('user') %>");
  Result r = Run({"--query", "p=2&key=新闻", "--form", "title=标题", "--cookie", "who=me", "--server",
                  "HTTP_X_FORWARDED_FOR=10.0.0.1", "--session", "user=tom", "--codepage", "utf-8", "--site", ".",
                  "news/list.asp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "list.asp|/news/list.asp|2|新闻|标题|me|10.0.0.1|tom");
  // The site defaults to the page's folder; SCRIPT_NAME may be given.
  EXPECT_EQ(Run({"news/list.asp"}).out.substr(0, 20), "list.asp|/list.asp|1");
  r = Run({"--server", "SCRIPT_NAME=/x/other.asp", "news/list.asp"});
  EXPECT_EQ(r.out.substr(0, 24), "other.asp|/x/other.asp|1");
}

TEST_F(RunCommandTest, WritesTheBodyInTheResponseCharacterSetAfterTheHeaders) {
  site_.Write("/gbk.asp", "<% Response.AddHeader('X-Page', 'yes'); %>中");
  Result r = Run({"--headers", "gbk.asp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Page: yes\r\nContent-Length: 2\r\n\r\n\xD6\xD0");
  site_.Write("/utf8.asp", "<% Response.CharSet = 'utf-8'; %>中");
  EXPECT_EQ(Run({"utf8.asp"}).out, "中");
  site_.Write("/go.asp", "<% Server.CreateObject('Vrel.Lib').Go('list.asp'); %>");
  EXPECT_NE(Run({"--headers", "go.asp"}).out.find("HTTP/1.1 302 Object moved\r\n"), std::string::npos);
}

TEST_F(RunCommandTest, PagesRunInOrderWithOneSessionAndApplication) {
  site_.Write("/a.asp", "<% Session.n = 1; Application.m = 'x'; %>a");
  site_.Write("/b.asp", "<%= Session('n') + Application('m') %>");
  Result r = Run({"a.asp", "b.asp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a1x");
}

TEST_F(RunCommandTest, AScriptErrorIsReportedAndExitsWithOne) {
  site_.Write("/bad.asp", "before\n<%\nvar lib = Server.CreateObject('Vrel.Lib');\nlib.FormatDate('x'); %>after");
  site_.Write("/next.asp", "not run");
  Result r = Run({"bad.asp", "next.asp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "vrel: /bad.asp, line 4: error 13: Type mismatch\n");
  // A character set that no converter knows fails that page, with a message, not the command.
  site_.Write("/charset.asp", "<% Response.CharSet = 'no-such-set'; %>x");
  r = Run({"charset.asp", "next.asp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("vrel: /charset.asp"), std::string::npos) << r.err;
}

TEST_F(RunCommandTest, BadUsageExitsWithTwo) {
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"missing.asp"}).status, 2);
  EXPECT_EQ(Run({"--nope", "x.asp"}).status, 2);
  site_.Write("/p.asp", "x");
  EXPECT_EQ(Run({"--form", "novalue", "p.asp"}).status, 2);
  EXPECT_EQ(Run({"--site", "sub-that-does-not-exist", "p.asp"}).status, 2);
}

}  // namespace
}  // namespace vrel
