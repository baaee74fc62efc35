// Page scripts on the in-memory host: the page formats, includes, errors, the end of a page,
// recompilation, components and the host objects.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/automation/probe_component.h"
#include "tests/automation/script_site.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_cache.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"

namespace vrel {
namespace {

using testing::ProbeComponent;
using testing::ScriptSite;

class PageScriptTest : public ::testing::Test {
 protected:
  PageScriptTest() { RegisterAutomationComponents(); }

  ScriptSite site_;
};

TEST_F(PageScriptTest, PagesWriteTheirTextAndValuesInOrder) {
  EXPECT_EQ(site_.Page("<%@ Language=\"JScript\" %>a<%= 1 + 2 %>b<% Response.Write('c') %>\n"
                       "<% for (var i = 0; i < 2; i++) { %>[<%= i %>]<% } %>\"\\'</p>"),
            "a3bc\n[0][1]\"\\'</p>");
  // An expression that ends in a comment, and a block without its semicolon.
  EXPECT_EQ(site_.Page("<%= 'x' // note %>|<% var y = 2 %><%= y %>"), "x|2");
  EXPECT_EQ(site_.Page("<%= null %>|<%= undefined %>|<%= true %>|<%= 0.5 %>|<%= 'z' %>"), "||True|0.5|z");
  EXPECT_EQ(site_.Page("Response.Write('from js ' + (1 + 1));", "/plain.js"), "from js 2");
  // Line separators in the text would end a string of the program.
  EXPECT_EQ(site_.Page("a\u2028b\u2029c\x01"), "a\u2028b\u2029c\x01");
}

TEST_F(PageScriptTest, PageSourcesInTheSiteCodePageAreRead) {
  ScriptSite gbk_site("gbk");
  // "中" in GBK, written as the page's text and inside a string of its code.
  gbk_site.Write("/gbk.asp", "\xD6\xD0<%= '\xD6\xD0'.length %>");
  EXPECT_EQ(gbk_site.Run("/gbk.asp").result.body, "中1");
  gbk_site.Write("/bom.asp", "\xEF\xBB\xBF中<%= '中'.length %>");
  EXPECT_EQ(gbk_site.Run("/bom.asp").result.body, "中1");
  // A page that declares its code page is read in it, with its includes, whatever the site's.
  site_.Write("/inc/gbk.inc", "\xCE\xC4<%= '\xCE\xC4'.length %>");
  EXPECT_EQ(site_.Page("<%@ Language=JScript CodePage=936 %>\xD6\xD0<!--#include file=\"inc/gbk.inc\"-->"), "中文1");
  EXPECT_EQ(gbk_site.Page("<%@ CodePage=65001 %>中<%= '中'.length %>"), "中1");
}

TEST_F(PageScriptTest, FaultsInThePageSourceAreReportedWhereTheyStand) {
  EXPECT_EQ(site_.Page("<%@ Language=VBScript %>x"),
            "FAILED /page.asp, line 1: error 5: Pages are written in JScript; the language vbscript is not supported");
  EXPECT_EQ(site_.Page("a\n\nb<% var x = 1;\n"),
            "FAILED /page.asp, line 3: error 1002: The script block has no closing %>");
  EXPECT_EQ(site_.Page("<%\nvar a = 1;\nvar = 2; %>"),
            "FAILED /page.asp, line 3: error 1010: Expected identifier");
  EXPECT_EQ(site_.Run("/missing.asp").failure->Text(), "/missing.asp: error 53: The page /missing.asp was not found");
}

TEST_F(PageScriptTest, IncludesPutInOtherFilesOncePerDirective) {
  site_.Write("/inc/head.inc", "<h1><%= title %></h1><!-- #include file=\"sub/part.inc\" -->");
  site_.Write("/inc/sub/part.inc", "(part)");
  site_.Write("/inc/config.asp", "<% var title = 'News'; %>");
  EXPECT_EQ(site_.Page("<!--#include virtual=\"/inc/config.asp\"-->[<!--#include file=\"inc\\head.inc\"-->]"
                       "<!--#INCLUDE FILE='inc/sub/part.inc'-->",
                       "/news.asp"),
            "[<h1>News</h1>(part)](part)");
  EXPECT_EQ(site_.Page("<!--#include file=\"../inc/sub/part.inc\"-->", "/admin/page.asp"), "(part)");
}

TEST_F(PageScriptTest, IncludeFaultsNameTheIncludingFileAndLine) {
  EXPECT_EQ(site_.Page("line 1\n<!--#include file=\"nothing.inc\"-->"),
            "FAILED /page.asp, line 2: error 53: The include file nothing.inc was not found");
  EXPECT_EQ(site_.Page("<!--#include file=\"../../etc/passwd\"-->", "/a/page.asp"),
            "FAILED /a/page.asp, line 1: error 70: The include file ../../etc/passwd lies outside the site");
  EXPECT_EQ(site_.Page("<!--#include virtual=\"/../x.inc\"-->"),
            "FAILED /page.asp, line 1: error 70: The include file /../x.inc lies outside the site");
  site_.Write("/loop/a.inc", "<!--#include file=\"b.inc\"-->");
  site_.Write("/loop/b.inc", "\n<!--#include file=\"a.inc\"-->");
  EXPECT_EQ(site_.Page("<!--#include file=\"loop/a.inc\"-->"),
            "FAILED /loop/b.inc, line 2: error 5: The include file a.inc includes itself");
  EXPECT_EQ(site_.Page("<!--#include file=nothing.inc -->"),
            "FAILED /page.asp, line 1: error 1002: The include directive is not well formed");
}

TEST_F(PageScriptTest, ErrorsInIncludedFilesNameThatFileAndLine) {
  site_.Write("/inc/broken.inc", "<%\nfunction broken() {\n  return missing.value;\n}\n%>");
  site_.Write("/inc/syntax.inc", "x\n<% var = 1; %>");
  EXPECT_EQ(site_.Page("<!--#include file=\"inc/broken.inc\"-->\n<%\nbroken(); %>"),
            "FAILED /inc/broken.inc, line 3: error 5009: 'missing' is undefined");
  EXPECT_EQ(site_.Page("one\n<!--#include file=\"inc/syntax.inc\"-->"),
            "FAILED /inc/syntax.inc, line 2: error 1010: Expected identifier");
  // Lines after an include still count as the page's own.
  EXPECT_EQ(site_.Page("<!--#include file=\"inc/syntax.inc\"-->", "/other.asp").substr(0, 30),
            "FAILED /inc/syntax.inc, line 2");
  site_.Write("/inc/fine.inc", "a\nb\n");
  EXPECT_EQ(site_.Page("<!--#include file=\"inc/fine.inc\"-->\n\n<% null.x; %>"),
            "FAILED /page.asp, line 3: error 5007: 'null' is null or not an object");
}

TEST_F(PageScriptTest, LibraryErrorsBecomeScriptExceptions) {
  ProbeComponent probe;
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe');\n"
                       "try { p.Fail(13); } catch (e) {\n"
                       "  Response.Write([e.number, e.number & 0xFFFF, e.description, e.message, e instanceof Error]\n"
                       "    .join('|')); } %>"),
            "-2146828275|13|Type mismatch|Type mismatch|true");
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe');\n\np.Fail(9, 'custom text'); %>"),
            "FAILED /page.asp, line 3: error 9: custom text");
  EXPECT_EQ(site_.Page("<% try { null.x } catch (e) { Response.Write(e.number + ' ' + e.description); } %>"),
            "-2146823281 'null' is null or not an object");
}

TEST_F(PageScriptTest, ScriptErrorsCarryNumberAndDescription) {
  const std::pair<const char*, const char*> kCases[] = {
      {"var e = new TypeError('t'); out = [e.number, e.description, new RangeError().number];", "-2146823281,t,0"},
      // The number follows the name; an assignment makes a field the error's own.
      {"var e = new Error('m'); e.name = 'SyntaxError'; var n = e.number;\n"
       "e.number = 42; e.description = 'd'; out = [n, e.number, e.description, e.message,\n"
       "  Object.keys(e).indexOf('number'), new Error().number];",
       "-2146827286,42,d,m,-1,0"},
      {"var o = Object.create(Error.prototype); o.name = 'ReferenceError'; out = o.number;", "-2146823279"},
      {"var o = Object.create(Error.prototype); Object.defineProperty(o, 'name', { get: function () { throw 'x'; } });\n"
       "try { o.number; } catch (v) { out = v; }",
       "x"},
      {"var e = Object.freeze(new Error()); try { e.number = 1; } catch (v) { out = v instanceof TypeError; }", "true"},
      {"out = typeof Duktape;", "undefined"},
  };
  for (const auto& [code, expected] : kCases) {
    EXPECT_EQ(site_.Page(std::string("<% var out; ") + code + " Response.Write(String(out)); %>"), expected) << code;
  }
}

TEST_F(PageScriptTest, ScriptErrorsInCallbacksKeepTheirValueAndPlace) {
  ProbeComponent probe;
  site_.Write("/inc/callback.inc", "<%\nfunction callback(x) {\n  throw new Error('boom ' + x);\n}\n%>");
  EXPECT_EQ(site_.Page("<!--#include file=\"inc/callback.inc\"-->\n"
                       "<% var p = Server.CreateObject('Test.Probe'); p.Call(callback, 7); %>"),
            "FAILED /inc/callback.inc, line 3: error 0: boom 7");
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe'); var mine = {code: 1};\n"
                       "try { p.Call(function () { throw mine; }); } catch (e) { Response.Write(e === mine); }\n"
                       "Response.Write(' ' + p.Call(function (x) { return x * 2; }, 21));\n"
                       "Response.Write(' ' + p.CallMember({hello: function () { return 'hi'; }}, 'hello'));\n"
                       "Response.Write(' ' + p.Read({a: [1, 2]}, 'a').ubound()); %>"),
            "True 42 hi 1");
}

TEST_F(PageScriptTest, CallsBackAndForthWithoutEndAreStopped) {
  ProbeComponent probe;
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe');\n"
                       "function f(n) { return 1 + p.Call(f, n + 1); }\n"
                       "try { f(0); } catch (e) { Response.Write(e.name); } %>"),
            "InternalError");
}

TEST_F(PageScriptTest, ScriptObjectsDoNotOutliveTheirPage) {
  site_.Page("<% Application.keep = {a: 1}; Application.list = [1, 2]; %>");
  EXPECT_EQ(site_.Page("<% Response.Write(Application.list.toArray().join(',') + ' ');\n"
                       "try { Application.keep.a; } catch (e) { Response.Write(e.number & 0xFFFF); } %>"),
            "1,2 424");
}

TEST_F(PageScriptTest, TheEndOfThePageStopsTheScript) {
  const char* lib = "<% var lib = Server.CreateObject('Vrel.Lib'); ";
  EXPECT_EQ(site_.Page(std::string(lib) + "lib.Die('bye'); Response.Write('not written'); %>tail"), "bye");
  // A catch clause does not resume the page; a finally clause runs but cannot write.
  EXPECT_EQ(site_.Page(std::string(lib) + "var n = 0;\n"
                       "try { lib.Alert('saved'); } catch (e) { Response.Write('caught'); n = 1; }\n"
                       "finally { Response.Write('finally'); }\n"
                       "Response.Write('after'); %>"),
            "<script>alert(\"saved\");javascript:history.go(-1);</script>");
  EXPECT_EQ(site_.Page("a<% Response.End(); %>b"), "a");
  EXPECT_EQ(site_.Page("a<% try { Response.End(); } catch (e) {} %>b"), "a");
  ScriptSite::Outcome go = (site_.Write("/go.asp", std::string(lib) + "lib.Go('list.asp'); %>x"), site_.Run("/go.asp"));
  EXPECT_FALSE(go.failure);
  EXPECT_EQ(go.result.status, 302);
  EXPECT_EQ(go.result.location, "list.asp");
  EXPECT_EQ(go.result.body, "");
  site_.Write("/redirect.asp", "<% Response.Redirect('/elsewhere'); %>x");
  EXPECT_EQ(site_.Run("/redirect.asp").result.location, "/elsewhere");
}

TEST_F(PageScriptTest, APageIsCompiledAgainWhenItOrAnIncludeChanges) {
  site_.Write("/inc/v.inc", "<% var v = 'one'; %>");
  site_.Write("/edit.asp", "<!--#include file=\"inc/v.inc\"--><%= v %>A");
  long before = PageCompilations();
  EXPECT_EQ(site_.Run("/edit.asp").result.body, "oneA");
  EXPECT_EQ(site_.Run("/edit.asp").result.body, "oneA");
  EXPECT_EQ(PageCompilations(), before + 1);
  // Same sizes, written at once: the modification time may not move.
  site_.Write("/edit.asp", "<!--#include file=\"inc/v.inc\"--><%= v %>B");
  EXPECT_EQ(site_.Run("/edit.asp").result.body, "oneB");
  site_.Write("/inc/v.inc", "<% var v = 'two'; %>");
  EXPECT_EQ(site_.Run("/edit.asp").result.body, "twoB");
  EXPECT_EQ(PageCompilations(), before + 3);
}

TEST_F(PageScriptTest, MembersAnswerInAnyLetterCase) {
  PageRequest request;
  request.query_string = "p=3";
  EXPECT_EQ(site_.Page("<% var lib = Server.CreateObject('vrel.LIB');\n"
                       "LIB = lib; LIB.echo('a'); lib.Echo('b'); lib.ECHO(lib.this_P + lib.THIS_P, true);\n"
                       "lib.prm.TBPRE = 'cms_'; Response.Write(lib.Prm.cachepre + lib.VERSION()); %>",
                       "/case.asp", request),
            "ab6<br />Vrelpad1.2012");
  EXPECT_EQ(ThreadSettings().tbPre.Text(), "cms_");
}

TEST_F(PageScriptTest, LibPropertiesAndCompanions) {
  EXPECT_EQ(site_.Page("<% var lib = Server.CreateObject('Vrel.Lib');\n"
                       "lib.DataQuerys = 5; lib.Errmsg = 'oops'; var r = lib.Reg;\n"
                       "Response.Write([lib.DataQuerys, lib.Errmsg, r.Global, r.IgnoreCase].join('|'));\n"
                       "r.Pattern = 'b+'; Response.Write('|' + lib.Reg.Pattern + '|' + lib.Reg.Replace('abbc', '-'));\n"
                       "try { lib.Prm = 5; } catch (e) { Response.Write('|' + (e.number & 0xFFFF)); }\n"
                       "try { lib.Prm = Server.CreateObject('Vrel.Lib_Record'); }\n"
                       "catch (e) { Response.Write('|' + (e.number & 0xFFFF)); }\n"
                       "try { Response.Write(lib.Prm.Title); }\n"
                       "catch (e) { Response.Write('|' + (e.number & 0xFFFF)); }\n"
                       "lib.Reg = new ActiveXObject('VBScript.RegExp'); Response.Write('|' + lib.Reg.Global);\n"
                       "lib.Fck.Width = '50%'; Response.Write('|' + lib.Fck.sWidth); %>"),
            "5|oops|true|true|b+|a-c|424|13|438|false|50%");
}

// The database objects answer Invoke on their own; their member kinds are described for scripts.
TEST_F(PageScriptTest, RecordsetsReadAsClassicPagesReadThem) {
  site_.Write("/site.mdb", "");
  EXPECT_EQ(site_.Page("<% var lib = Server.CreateObject('Vrel.Lib'); lib.Prm.DB = 'access:///site.mdb';\n"
                       "lib.Execute('create table news (id integer, title varchar(50))');\n"
                       "lib.Execute(\"insert into news values (1, '头条')\");\n"
                       "lib.Execute(\"insert into news values (2, 'b')\");\n"
                       "var rs = lib.Query('select id, title from news order by id'), out = [];\n"
                       "while (!rs.EOF) {\n"
                       "  out.push(rs('title') + ':' + rs.Fields('id').Value + ':' + rs.Fields.Count + ':' + rs(0));\n"
                       "  rs.MoveNext();\n"
                       "}\n"
                       "rs.MoveFirst(); out.push(rs.Fields(1).Name + ' ' + rs.bof); rs.Close();\n"
                       "var rows = lib.Query('select id, title from news order by id').GetRows();\n"
                       "out.push(rows.ubound(2) + ' ' + rows.getItem(1, 1) + ' ' + lib.DataQuerys);\n"
                       "var d = Server.CreateObject('Scripting.Dictionary'); d.Add('k', 'v');\n"
                       "out.push(d.Count + d('k') + d.Keys().toArray() + d.Exists('k'));\n"
                       "Response.Write(out.join('|')); %>"),
            "头条:1:2:1|b:2:2:2|title false|1 b 5|1vktrue");
}

TEST_F(PageScriptTest, ComponentsComeFromTheirProgIds) {
  ProbeComponent probe;
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe'); var names = [];\n"
                       "var ids = ['Vrel.Lib', 'Vrel.Lib_Config', 'Vrel.Lib_Record', 'Vrel.Lib_Record1',\n"
                       "  'Vrel.Lib_Fck'];\n"
                       "for (var i = 0; i < ids.length; i++) names.push(p.TypeOf(Server.CreateObject(ids[i])));\n"
                       "try { Server.CreateObject('No.Such'); }\n"
                       "catch (e) { names.push((e.number & 0xFFFF) + ' ' + e.description); }\n"
                       "Response.Write(names.join('|')); %>"),
            "Lib|Lib_Config|Lib_Record|Lib_Record1|Lib_Fck|429 ActiveX component can't create object");
}

TEST_F(PageScriptTest, PlatformComponentsAreThereBeforeAnyMemberUsedThem) {
  ProbeComponent probe;
  EXPECT_EQ(site_.Page("<% var p = Server.CreateObject('Test.Probe'); var names = [];\n"
                       "var ids = ['ADODB.Stream', 'Microsoft.XMLHTTP', 'msxml2.xmlhttp', 'JMAIL.Message',\n"
                       "  'Persits.Jpeg', 'Scripting.Dictionary', 'ADODB.Connection', 'ADOX.CataLog'];\n"
                       "for (var i = 0; i < ids.length; i++) names.push(Server.CreateObject(ids[i]) ? 1 : 0);\n"
                       "Response.Write(names.join('')); %>"),
            "11111111");
}

TEST_F(PageScriptTest, ObjectsOfThePageAreReleasedWhenItEnds) {
  site_.Page("<% var lib = Server.CreateObject('Vrel.Lib'); var held = [lib, lib.Prm]; %>");
  EXPECT_EQ(CurrentLib(), nullptr);
}

// Each worker thread has its own engine; the compiled page is shared.
TEST_F(PageScriptTest, PagesRunOnSeveralThreadsAtOnce) {
  site_.Write("/threads.asp", "<% var lib = Server.CreateObject('Vrel.Lib'); %><%= lib.This_p * 2 %>");
  long before = PageCompilations();
  ASSERT_FALSE(site_.Run("/threads.asp").failure);
  std::vector<std::thread> workers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        PageRequest request;
        request.query_string = "p=" + std::to_string(t * 100 + i + 1);
        ScriptSite::Outcome outcome = site_.Run("/threads.asp", request);
        if (outcome.failure || outcome.result.body != std::to_string((t * 100 + i + 1) * 2)) ++wrong;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
  // The other threads read the page compiled on this one.
  EXPECT_EQ(PageCompilations(), before + 1);
}

TEST_F(PageScriptTest, SessionAndApplicationCarryOverBetweenPages) {
  site_.Page("<% Session.user = 'tom'; Session['the count'] = 2; Application.Lock(); Application.hits = 1;\n"
             "Application.UnLock(); %>");
  EXPECT_EQ(site_.Page("<% Response.Write(Session('user') + Session('The Count') +\n"
                       "Application.Contents('hits') + ' ' +\n"
                       "Session.Contents.Count + ' ' + Session.Contents.Key(1) + ' ' + (Session.SessionID != '')); %>"),
            "tom21 2 user true");
  EXPECT_EQ(site_.Page("<% Session.Contents.Remove('user'); Session.Timeout = 5;\n"
                       "Response.Write((Session.user === undefined) + ' ' + Session.Timeout); %>"),
            "true 5");
}

TEST_F(PageScriptTest, ResponseMembers) {
  site_.Write("/response.asp",
              "<% Response.Buffer = true; Response.Expires = -1; Response.ContentType = 'text/plain';\n"
              "Response.CharSet = 'utf-8'; Response.AddHeader('X-Test', 'yes'); Response.Status = '404 Not Found';\n"
              "Response.Cookies('theme', 'dark'); Response.Write('gone'); Response.Clear();\n"
              "Response.Write(Server.HTMLEncode('<b>'));\n"
              "Response.Write(Server.URLEncode('a b') + Server.MapPath('/x.txt').length); %>");
  PageResult r = site_.Run("/response.asp").result;
  EXPECT_EQ(r.content_type, "text/plain");
  EXPECT_EQ(r.charset, "utf-8");
  EXPECT_EQ(r.status, 404);
  ASSERT_EQ(r.cookies.size(), 1u);
  EXPECT_EQ(r.cookies[0].value, "dark");
  EXPECT_EQ(r.body.substr(0, 12), "&lt;b&gt;a+b");
  EXPECT_EQ(r.body.find("gone"), std::string::npos);
}

}  // namespace
}  // namespace vrel
