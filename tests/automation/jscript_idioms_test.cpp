// Legacy JScript pages on the in-memory host, with the output the classic host gives them:
// assignment to a call and conditional compilation.
#include <gtest/gtest.h>

#include "tests/automation/script_site.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/page_check.h"

namespace vrel {
namespace {

using testing::ScriptSite;

class JscriptIdiomsTest : public ::testing::Test {
 protected:
  JscriptIdiomsTest() { RegisterAutomationComponents(); }

  ScriptSite site_;
};

TEST_F(JscriptIdiomsTest, AssignmentsToCallsPutTheDefaultMember) {
  const std::pair<const char*, const char*> kPages[] = {
      {"<% Session(\"x\") = 5; Response.Write(Session(\"x\") + Session.x); %>", "10"},
      {"<% Application(\"n\") = 1;\nApplication(\"n\") = Application(\"n\") + 1; %><%= Application(\"n\") %>", "2"},
      {"<% Session.Contents(\"k\") = \"v\"; Session.Item(\"i\") = \"w\";\n"
       "Response.Write(Session(\"k\") + Session.Contents(\"k\") + Session(\"i\")); %>",
       "vvw"},
      // Compound forms read, then put; the assignment is an expression with the value assigned.
      {"<% Session(\"n\") = 1; Session(\"n\") += 2; Session(\"n\")++; ++Session(\"n\");\n"
       "Session(\"s\") = \"a\"; Session(\"s\") += \"b\"; var a = Session(\"x\") = 7;\n"
       "Response.Write([Session(\"n\"), Session(\"s\"), a, Session(\"n\") *= 2].join()); %>",
       "5,ab,7,10"},
      // Chained calls: the callee is the call before the last.
      {"<% var d = Server.CreateObject(\"Scripting.Dictionary\");\n"
       "d.Add(\"u\", Server.CreateObject(\"Scripting.Dictionary\"));\n"
       "d(\"u\")(\"name\") = \"a\"; d(\"u\")(\"name\") += \"b\"; d(\"k\") = 1; d.Item(\"k\") += 1;\n"
       "Response.Write(d(\"u\")(\"name\") + d(\"k\")); %>",
       "ab2"},
      // A member of a script object that holds a host object, and the put of an object.
      {"<% var o = {s: Session}; o.s(\"x\") = 3; o[\"s\"](\"y\") = 4;\n"
       "Session(\"d\") = Server.CreateObject(\"Scripting.Dictionary\"); Session(\"d\").Add(\"q\", 1);\n"
       "Response.Write(Session(\"x\") + Session(\"y\") + Session(\"d\").Count); %>",
       "8"},
      // Right-hand sides that run over lines, without semicolons.
      {"<%\nSession(\"a\") = 1 +\n  2\nSession(\"b\") = \"x\"\n"
       "Session(\"c\") = (function () {\n  return 'y' })()\nResponse.Write(Session(\"a\") + Session(\"b\") + "
       "Session(\"c\"))\n%>",
       "3xy"},
      // Callee, arguments, then the right-hand side, each once.
      {"<% var log = [];\nfunction who() { log.push('callee'); return Session; }\n"
       "function key() { log.push('key'); return 'o'; }\nfunction value() { log.push('value'); return 2; }\n"
       "who()(key()) = value(); who()(key()) += value();\nResponse.Write(log.join() + ' ' + Session('o')); %>",
       "callee,key,value,callee,key,value 4"},
      // What cannot be assigned, with JScript's and the objects' own errors.
      {"<% function f() { return 1; }\nvar out = [];\n"
       "try { f() = 2; } catch (e) { out.push((e.number & 0xFFFF) + ' ' + e.description); }\n"
       "try { Request.QueryString('a') = 1; } catch (e) { out.push(e.number & 0xFFFF); }\n"
       "try { Response.Write('x') = 1; } catch (e) { out.push(e.number & 0xFFFF); }\n"
       "Response.Write(out.join('|')); %>",
       "5003 Cannot assign to a function result|438|438"},
  };
  for (const auto& [page, expected] : kPages) EXPECT_EQ(site_.Page(page), expected) << page;
  EXPECT_EQ(site_.Page("Session('j') = 'js'; Response.Write(Session('j'));", "/plain.js"), "js");
}

TEST_F(JscriptIdiomsTest, AFieldOfARecordsetIsPutThroughTheRecordset) {
  site_.Write("/site.mdb", "");
  // The library's recordsets are read-only, as a forward-only, read-only ADO recordset is.
  EXPECT_EQ(site_.Page("<% var lib = Server.CreateObject('Vrel.Lib'); lib.Prm.DB = 'access:///site.mdb';\n"
                       "lib.Execute('create table news (title varchar(50))');\n"
                       "lib.Execute(\"insert into news values ('a')\");\n"
                       "var rs = lib.Query('select title from news');\n"
                       "try { rs(\"title\") = 'b'; } catch (e) { Response.Write(e.number & 0xFFFF); } %>"),
            "3251");
}

TEST_F(JscriptIdiomsTest, ErrorsAfterARewrittenLineKeepTheirLine) {
  EXPECT_EQ(site_.Page("<%\nSession(\"a\") =\n  1;\nSession(\n\"b\") = 2; null.x;\n%>").substr(0, 30),
            "FAILED /page.asp, line 5: erro");
  site_.Write("/inc/put.inc", "<%\nSession(\"a\") += 1\n%>");
  EXPECT_EQ(site_.Page("<% Session(\"a\") = 1 %><!--#include file=\"inc/put.inc\"-->\n<% missing(); %>").substr(0, 30),
            "FAILED /page.asp, line 2: erro");
}

TEST_F(JscriptIdiomsTest, ConditionalCompilationAsJscriptReadsIt) {
  const std::pair<const char*, const char*> kPages[] = {
      {"<% /*@cc_on @*/\n/*@if (@_jscript_version >= 5)\nResponse.Write('JScript ' + @_jscript_version);\n"
       "@else @*/\nResponse.Write('another engine');\n/*@end @*/ %>",
       "JScript 5.8"},
      // A page's blocks are one script: what one turns on or sets holds in the next.
      {"<% /*@cc_on @set @level = 2 @*/ %>a<% /*@if (@level > 1) Response.Write('b'); @end @*/ %>"
       "<%= /*@ @level * 10 + @_win32 + @*/ 0 %>",
       "ab21"},
      // The classic test for a JScript engine.
      {"<%= /*@cc_on!@*/false %>", "True"},
      // Without @cc_on, comments are comments.
      {"<% var x = 1; /*@author somebody @*/ // @if (x)\nResponse.Write(x); %>", "1"},
  };
  for (const auto& [page, expected] : kPages) EXPECT_EQ(site_.Page(page), expected) << page;
  EXPECT_EQ(site_.Page("one\n<% /*@if (@_jscript)\n x = 1; @*/ %>"),
            "FAILED /page.asp, line 2: error 1029: Expected '@end'");
}

TEST_F(JscriptIdiomsTest, TheCheckerReadsTheIdiomsAsThePageRunnerDoes) {
  site_.Write(
      "/idioms.asp",
      "<% Session(\"x\") = 1; Session.Contents(\"k\") += 1;\n/*@cc_on @if (@_jscript) @*/ var a = 1; /*@end @*/ %>");
  EXPECT_TRUE(CheckPage(site_.root(), "/idioms.asp", "utf-8").empty());
}

}  // namespace
}  // namespace vrel
