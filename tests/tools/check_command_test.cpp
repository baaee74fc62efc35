// `vrel check`: the command built next to this test binary, on the demo site and on a site of
// broken pages, one problem each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/vrel_command.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;

struct BrokenPage {
  const char* page;
  const char* problem;  // the line printed, up to the engine's own wording of a syntax error
};

// Each page has one problem; "inc/" holds includes, which the site walk does not take as pages.
const BrokenPage kBrokenPages[] = {
    {"syntax.asp", "inc/broken.asp:4: syntax error: "},
    {"missing.asp", "missing.asp:2: The include file inc/none.asp was not found"},
    {"outside.asp", "outside.asp:1: The include file ../outside.asp lies outside the site"},
    {"directive.asp", "directive.asp:3: the directive Debug is not known"},
    {"gbk.asp", "gbk.asp:3: the text is not valid gbk: the first bad byte sequence is on this line"},
    {"utf8.asp", "utf8.asp:2: the text is not valid utf-8: the first bad byte sequence is on this line"},
    {"progid.asp", "progid.asp:4: the component \"Acme.Upload\" is not provided by the host"},
    {"counter.js", "counter.js:2: the component \"Acme.Counter\" is not provided by the host"},
    {"vb.asp", "vb.asp:1: Pages are written in JScript; the language vbscript is not supported"},
    {"member.asp", "member.asp:4: the member \"Hedaer\" of Vrel.Lib is not provided by the host"},
    {"response.asp", "response.asp:3: the member \"Wirte\" of Response is not provided by the host"},
    {"record.asp", "record.asp:4: the member \"Itme\" of Vrel.Lib_Record is not provided by the host"},
    {"settings.asp", "settings.asp:2: the member \"Titel\" of Vrel.Lib_Config is not provided by the host"},
    {"regexp.asp", "regexp.asp:3: the member \"Patern\" of VBScript.RegExp is not provided by the host"},
    {"put.asp", "put.asp:2: the member \"Cokies\" of Response is not provided by the host"},
};

class CheckCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VREL_REQUIRE_COMMAND();
    std::string pattern = (fs::temp_directory_path() / "vrel-check-XXXXXX").string();
    top_ = mkdtemp(pattern.data());
    Write("outside.asp", "<% var outside = 1; %>");
    Write("site/inc/broken.asp", "<p>head</p>\n<%\nvar a = 1;\nvar b = ;\n%>\n");
    Write("site/inc/head.asp", "<% var title = \"标题\"; %>");
    Write("site/syntax.asp", "<%@ Language=\"JScript\" %>\n<!--#include file=\"inc/broken.asp\"-->\n<%= a %>\n");
    Write("site/missing.asp", "<p>\n<!--#include file=\"inc/none.asp\"-->\n");
    Write("site/outside.asp", "<!--#include file=\"../outside.asp\"-->\n");
    Write("site/directive.asp", "<p>\n<%@ Language=\"JScript\"\n    Debug=true %>\n");
    // 你好 in GBK, then a lead byte followed by a space, which no GBK character has.
    Write("site/gbk.asp", "<!--#include file=\"inc/head.asp\"-->\n<p>\xC4\xE3\xBA\xC3</p>\n<p>\x81 x</p>\n");
    // Valid GBK, but the page says it is UTF-8.
    Write("site/utf8.asp", "<%@ CodePage=65001 %>\n<p>\xC4\xE3</p>\n");
    Write("site/progid.asp",
          "<p>Server.CreateObject(\"In.Text\")</p>\n<%\n// Server.CreateObject(\"In.Comment\")\n"
          "var up = Server.createobject( \"Acme.Upload\" );\nvar lib = Server.CreateObject(\"vrel.lib\");\n"
          "var name = Server.CreateObject(\"Acme.\" + kind);\nvar re = /\"/g; %>\n");
    Write("site/counter.js", "var text = 'new ActiveXObject(\"In.String\")';\nvar c = new ActiveXObject(\"Acme.Counter\");\n");
    Write("site/vb.asp", "<%@ Language=\"VBScript\" %>\n<% Dim x : Set x = Server.CreateObject(\"Acme.Thing\") %>\n");
    Write("site/good.asp", "<%@ LANGUAGE=\"JScript\" CODEPAGE=\"936\" %>\n<!--#include virtual=\"/inc/head.asp\"-->\n"
                           "<h1><%= title %></h1>\n<% var re = new ActiveXObject(\"VBScript.RegExp\"); %>\n"
                           // Members in any case, names Session and Application take, a parameter and
                           // a variable that only may hold a Lib, and a global of the page's own.
                           "<% Request.querystring('a'); Session.anything = 1; Application.hits = 2;\n"
                           "var lib = Server.CreateObject('Vrel.Lib'); function show(lib) { return lib.Whatever; }\n"
                           "var page = Server.CreateObject('Vrel.Lib'); var n = page.DB.Num; n.toFixed(0);\n"
                           "var maybe = Server.CreateObject('Vrel.Lib'); if (re) maybe = re; maybe.Pattern = 'x';\n"
                           "var Server = { Custom: 1 }; Server.Custom++; %>\n");
    // The Lib comes from the configuration include; the page misspells a member.
    Write("site/inc/lib.asp", "<%\nvar lib = Server.CreateObject(\"Vrel.Lib\");\n%>\n");
    Write("site/member.asp", "<!--#include file=\"inc/lib.asp\"-->\n<%\nlib.header(true); lib.Prm.Title = 'x';\n"
                             "lib.Hedaer(true);\n%>\n");
    Write("site/record.asp", "<!--#include file=\"inc/lib.asp\"-->\n<%\nvar db = lib.DB; db.Init(); db.Num = 20;\n"
                             "db.Itme('ID', 'rs[0]', 50);\n%>\n");
    Write("site/settings.asp", "<!--#include file=\"inc/lib.asp\"--><%\nlib.Prm.Titel = 'x'; lib.prm.Title = 'y';\n%>\n");
    // A class whose names not listed reach the component itself (ADODB) is not checked.
    Write("site/regexp.asp", "<%\nvar re = new ActiveXObject(\"VBScript.RegExp\"); re.Global = true;\nre.Patern = 'x';\n"
                             "var conn = Server.CreateObject('ADODB.Connection'); conn.Provider; %>\n");
    Write("site/response.asp", "<%\nResponse.Write('a'); Server.MapPath('/');\nResponse.Wirte('b');\n%>\n");
    // An assignment to a call names its member as a call does; one to a member the host has is fine.
    Write("site/put.asp", "<% Session(\"x\") = 1; Response.Cookies(\"u\")(\"k\") = 2;\nResponse.Cokies(\"u\") = 3; %>\n");
    // A client script of the skin, never run by the host, so never checked.
    Write("site/images/func.js", "function (");
  }
  void TearDown() override {
    if (!top_.empty()) fs::remove_all(top_);
  }

  void Write(const std::string& file, const std::string& bytes) {
    fs::create_directories((top_ / file).parent_path());
    std::ofstream(top_ / file, std::ios::binary) << bytes;
  }

  testing::CommandResult Check(const std::string& directory, const std::string& args) {
    return testing::RunVrelCommand(directory, "check " + args, (top_ / "stderr").string());
  }

  fs::path top_;
};

TEST_F(CheckCommandTest, ReportsEachProblemAtTheFileAndLineItWasWrittenAt) {
  for (const BrokenPage& broken : kBrokenPages) {
    SCOPED_TRACE(broken.page);
    testing::CommandResult result = Check(top_, "--site site site/" + std::string(broken.page));
    EXPECT_EQ(result.status, 1) << result.err;
    ASSERT_TRUE(result.out.starts_with(broken.problem)) << result.out;
    size_t end = result.out.find('\n');
    EXPECT_EQ(result.out.substr(end + 1), "1 page checked, 1 problem found\n") << result.out;
  }
}

TEST_F(CheckCommandTest, ChecksEveryPageOfTheSiteWhenNoneIsNamed) {
  testing::CommandResult result = Check((top_ / "site").string(), "");
  EXPECT_EQ(result.status, 1) << result.err;
  for (const BrokenPage& broken : kBrokenPages) {
    EXPECT_NE(("\n" + result.out).find(std::string("\n") + broken.problem), std::string::npos) << broken.problem;
  }
  EXPECT_TRUE(result.out.ends_with("\n16 pages checked, 15 problems found\n")) << result.out;

  testing::CommandResult good = Check(top_, "--site site good.asp /inc/head.asp");
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_EQ(good.out, "2 pages checked, no problems found\n");
}

TEST_F(CheckCommandTest, ReadsThePageOnAfterTheLoaderStopsAndListsASharedIncludeOnce) {
  Write("shared/inc/common.asp", "<%\nvar up = Server.CreateObject(\"Acme.Upload\");\n%>\n<p>\x81 x</p>\n");
  Write("shared/a.asp", "<!--#include file=\"inc/common.asp\"-->\n<%@ Foo=1 %>\n");
  Write("shared/b.asp", "<!--#include file=\"inc/common.asp\"-->\n<!--#include file=\"inc/gone.asp\"-->\n"
                        "<% var mail = Server.CreateObject(\"Acme.Mail\"); %>\n");
  testing::CommandResult result = Check(top_, "--site shared");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out,
            "a.asp:2: the directive Foo is not known\n"
            "inc/common.asp:2: the component \"Acme.Upload\" is not provided by the host\n"
            "inc/common.asp:4: the text is not valid gbk: the first bad byte sequence is on this line\n"
            "b.asp:2: The include file inc/gone.asp was not found\n"
            "b.asp:3: the component \"Acme.Mail\" is not provided by the host\n"
            "2 pages checked, 5 problems found\n");
}

TEST_F(CheckCommandTest, ListsEveryIncludeProblemOfAPageAndChecksTheIncludesAfterThem) {
  Write("many/inc/late.asp", "<%\nvar x = ;\n%>\n");
  Write("many/page.asp", "<!--#include file=\"inc/gone.asp\"-->\n<!--#include file=\"../../out.asp\"-->\n"
                         "<!--#include bogus-->\n<!--#include file=\"inc/late.asp\"-->\n<% var y = 1; %>\n");
  testing::CommandResult result = Check(top_, "--site many page.asp");
  EXPECT_EQ(result.status, 1) << result.err;
  // The engine words the syntax error itself.
  const std::string syntax = "inc/late.asp:2: syntax error: ";
  size_t at = result.out.find(syntax);
  ASSERT_NE(at, std::string::npos) << result.out;
  std::string out = result.out.erase(at + syntax.size(), result.out.find('\n', at) - at - syntax.size());
  EXPECT_EQ(out,
            "page.asp:1: The include file inc/gone.asp was not found\n"
            "page.asp:2: The include file ../../out.asp lies outside the site\n"
            "page.asp:3: The include directive is not well formed\n" +
                syntax + "\n1 page checked, 4 problems found\n");
}

TEST_F(CheckCommandTest, FindsNothingWrongInTheDemoSite) {
  testing::CommandResult result = Check(top_, "--site " + testing::ShellQuote(VREL_TEST_DATA "/../site"));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_TRUE(result.out.ends_with("pages checked, no problems found\n")) << result.out;
}

TEST_F(CheckCommandTest, BadUsageExitsWithTwo) {
  for (const char* args : {"--site nowhere", "--site site nowhere.asp", "--site site ../outside.asp",
                           "--codepage klingon", "--force"}) {
    testing::CommandResult result = Check(top_, args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_TRUE(result.err.starts_with("vrel check: ")) << args << ": " << result.err;
  }
}

}  // namespace
}  // namespace vrel
