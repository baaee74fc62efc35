// JScript's own library and error objects as legacy pages use them, on the in-memory host: each
// case is a page and the output the classic host gives for it.
#include <gtest/gtest.h>

#include "tests/automation/script_site.h"
#include "vrel/automation/component_progids.h"
#include "vrel/automation/script_syntax.h"

namespace vrel {
namespace {

using testing::ScriptSite;

struct PageCase {
  const char* code;  // sets `out`
  const char* expected;
};

class JscriptLibraryTest : public ::testing::Test {
 protected:
  JscriptLibraryTest() { RegisterAutomationComponents(); }

  void ExpectPages(std::initializer_list<PageCase> cases) {
    for (const PageCase& c : cases) {
      EXPECT_EQ(site_.Page(std::string("<% var out; ") + c.code + "\nResponse.Write(String(out)); %>"), c.expected)
          << c.code;
    }
  }

  ScriptSite site_;
};

// "e.number & 0xFFFF" is how legacy pages tell errors apart; the number itself is negative.
TEST_F(JscriptLibraryTest, EngineErrorsCarryJscriptNumbersAndDescriptions) {
  const char* kShow = " catch (e) { out = [e.number, e.number & 0xFFFF, e.description].join('|'); }";
  auto page = [&](const char* body) { return std::string("try { ") + body + " }" + kShow; };
  const std::string cases[][2] = {
      {page("missing + 1;"), "-2146823279|5009|'missing' is undefined"},
      {page("var a; a.x;"), "-2146823281|5007|'a' is null or not an object"},
      {page("var a = {}; a.b.c = 1;"), "-2146823281|5007|'a.b' is null or not an object"},
      {page("null.x;"), "-2146823281|5007|'null' is null or not an object"},
      {page("var f = 5; f();"), "-2146823286|5002|Function expected"},
      {page("var o = {}; o.missing();"), "-2146827850|438|Object doesn't support this property or method"},
      {page("function deep() { deep(); } deep();"), "-2146828260|28|Out of stack space"},
      {page("new Array(-1);"), "-2146823259|5029|Array length must be a finite positive integer"},
      {page("Date.prototype.getTime.call(5);"), "-2146823282|5006|Date object expected"},
      {page("eval('if (a');"), "-2146827282|1006|Expected ')'"},
      {page("new RegExp('(a');"), "-2146823268|5020|Expected ')' in regular expression"},
      // Errors the page makes: the message stays, the number follows the name.
      {page("throw new Error('mine');"), "0|0|mine"},
      {page("throw new TypeError('mine');"), "-2146823281|5007|mine"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(site_.Page("<% var out; " + code + " Response.Write(out); %>"), expected) << code;
  }
  // A number the page gives an error is kept as given; the message stays the engine's own.
  ExpectPages({
      {"try { throw new Error(42, 'the answer'); } catch (e) {\n"
       "  out = [e.number, e.description, e.message, e instanceof Error, e.constructor === Error]; }",
       "42,the answer,the answer,true,true"},
      {"var e = Error(-2146823281); out = [e.number & 0xFFFF, e.description === '', new Error('text').number];",
       "5007,true,0"},
      {"var e = new Error('m'); e.number = 5; e.description = 'd'; out = [e.number, e.description, e.message];",
       "5,d,m"},
      {"try { missing; } catch (e) { out = e.message + '|' + (e instanceof ReferenceError); }",
       "missing is not defined|true"},
  });
}

TEST_F(JscriptLibraryTest, APageThatFailsShowsTheCodeAndJscriptsWords) {
  EXPECT_EQ(site_.Page("<%\nvar x = missing.length; %>"), "FAILED /page.asp, line 2: error 5009: 'missing' is undefined");
  EXPECT_EQ(site_.Page("<% function deep(n) { return deep(n + 1) + 1; }\ndeep(0); %>"),
            "FAILED /page.asp, line 1: error 28: Out of stack space");
  // Compile errors have codes of their own, not one for all.
  const std::pair<const char*, const char*> kSyntax[] = {
      {"for (var i = 0 i < 2; i++) {}", "error 1004: Expected ';'"},
      {"if (a {}", "error 1006: Expected ')'"},
      {"function f() { return 1;", "error 1009: Expected '}'"},
      {"var = 2;", "error 1010: Expected identifier"},
      {"var o = {a: 1, : 2};", "error 1028: Expected identifier, string or number"},
      {"var s = 'abc;", "error 1015: Unterminated string constant"},
      {"/* never closed", "error 1016: Unterminated comment"},
      {"return 1;", "error 1018: 'return' statement outside of function"},
      {"break;", "error 1019: Can't have 'break' outside of loop"},
      {"var a = [1, 2;", "error 1007: Expected ']'"},
      // Where JScript's words would say less than the engine's, the engine's stay.
      {"var a = ;", "error 1002: expected expression, got ';'"},
  };
  for (const auto& [code, expected] : kSyntax) {
    EXPECT_EQ(site_.Page(std::string("<% ") + code + " %>"), std::string("FAILED /page.asp, line 1: ") + expected)
        << code;
  }
}

TEST_F(JscriptLibraryTest, TheSyntaxCheckNamesJscriptsError) {
  std::optional<ScriptSyntaxError> error = CheckScriptSyntax("var a = 1;\nif (a {}", "/check.asp");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 2);
  EXPECT_EQ(error->message, "Expected ')' (1006)");
  EXPECT_FALSE(CheckScriptSyntax("var a = 1;", "/check.asp"));
}

TEST_F(JscriptLibraryTest, ScriptEngineFunctions) {
  ExpectPages({
      {"out = [ScriptEngine(), ScriptEngineMajorVersion(), ScriptEngineMinorVersion(),\n"
       "  ScriptEngineBuildVersion()].join(' ');",
       "JScript 5 8 16385"},
      {"out = ScriptEngineMajorVersion() + '.' + ScriptEngineMinorVersion() >= 5.5;", "true"},
      {"CollectGarbage(); out = typeof CollectGarbage;", "function"},
      {"var d = new ActiveXObject('Scripting.Dictionary'); d.Add('k', 1);\n"
       "try { new ActiveXObject('No.Such'); } catch (e) { out = d.Count + ' ' + (e.number & 0xFFFF); }",
       "1 429"},
      // Names of the library are the page's to take.
      {"var ScriptEngine = 'mine'; out = ScriptEngine;", "mine"},
      {"function VBArray() { return 'own'; } out = VBArray();", "own"},
  });
}

TEST_F(JscriptLibraryTest, EnumeratorWalksCollectionsAndArrays) {
  const char* kWalk = "function walk(c) { var a = [];\n"
                      "  for (var e = new Enumerator(c); !e.atEnd(); e.moveNext()) a.push(e.item());\n"
                      "  return a.join(','); }\n";
  auto page = [&](const char* body) { return std::string(kWalk) + body; };
  const std::string cases[][2] = {
      {page("out = walk([1, 'b', 3]);"), "1,b,3"},
      {page("var d = Server.CreateObject('Scripting.Dictionary'); d.Add('k1', 'v1'); d.Add('k2', 'v2');\n"
            "out = walk(d) + '|' + walk(d.Items()) + '|' + walk(new VBArray(d.Keys()));"),
       "k1,k2|v1,v2|k1,k2"},
      {page("Session('first') = 1; Session('second') = 2; out = walk(Session.Contents);"), "first,second"},
      {page("out = walk() + '|' + walk([]);"), "|"},
      // An item of a request collection: the values sent under its name.
      {page("out = walk(Request.QueryString('a')) + '|' + walk(Request.QueryString('none'));"), "1,2|"},
      // Past the end item() is undefined and moveNext stays; moveFirst starts again.
      {page("var e = new Enumerator(['x']); e.moveNext(); e.moveNext();\n"
            "out = [e.atEnd(), e.item(), (e.moveFirst(), e.item())].join();"),
       "true,,x"},
      {page("try { new Enumerator(5); } catch (e) { out = (e.number & 0xFFFF) + ' ' + e.description; }"),
       "451 Object not a collection"},
      {page("try { new Enumerator(Server); } catch (e) { out = (e.number & 0xFFFF) + ' ' + e.description; }"),
       "451 Object not a collection"},
      {page("try { Enumerator.prototype.atEnd.call({}); } catch (e) { out = (e.number & 0xFFFF) + ' ' + e.name; }"),
       "5015 TypeError"},
  };
  PageRequest request;
  request.query_string = "a=1&a=2&b=3";
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(site_.Page("<% var out; " + code + "\nResponse.Write(out); %>", "/page.asp", request), expected) << code;
  }
}

TEST_F(JscriptLibraryTest, EnumeratorGivesARecordsetsFields) {
  site_.Write("/fields.mdb", "");
  EXPECT_EQ(site_.Page("<% var lib = Server.CreateObject('Vrel.Lib'); lib.Prm.DB = 'access:///fields.mdb';\n"
                       "lib.Execute('create table t (id integer, title varchar(20))');\n"
                       "lib.Execute(\"insert into t values (7, 'seven')\");\n"
                       "var rs = lib.Query('select id, title from t'), out = [];\n"
                       "for (var e = new Enumerator(rs.Fields); !e.atEnd(); e.moveNext())\n"
                       "  out.push(e.item().Name + '=' + e.item().Value);\n"
                       "Response.Write(out.join(' ')); %>"),
            "id=7 title=seven");
}

TEST_F(JscriptLibraryTest, VBArrayMembers) {
  ExpectPages({
      {"var d = Server.CreateObject('Scripting.Dictionary'); d.Add('a', 1); d.Add('b', 2);\n"
       "var v = new VBArray(d.Keys());\n"
       "out = [v.dimensions(), v.lbound(), v.ubound(), v.ubound(1), v.getItem(1), v.toArray().join('+'),\n"
       "  typeof v.toArray, v instanceof VBArray, VBArray.prototype.constructor === VBArray];",
       "1,0,1,1,b,a+b,function,true,true"},
      {"var v = new VBArray(Server.CreateObject('Scripting.Dictionary').Keys());\n"
       "try { v.getItem(0); } catch (e) { out = e.number & 0xFFFF; }",
       "9"},
  });
}

TEST_F(JscriptLibraryTest, DatesAsJscriptGivesThem) {
  ExpectPages({
      // The full year outside 1900-1999.
      {"out = [new Date(2009, 0, 20).getYear(), new Date(1998, 5, 1).getYear(), new Date(1900, 0, 1).getYear(),\n"
       "  new Date(1850, 0, 1).getYear(), isNaN(new Date(NaN).getYear())];",
       "2009,98,0,1850,true"},
      // The forms JScript reads, in local time unless a zone or an offset is given.
      {"var day = new Date(2009, 0, 20).getTime(), at8 = new Date(2009, 0, 20, 8, 0).getTime();\n"
       "out = [Date.parse('Jan 20 2009') == day, Date.parse('2009/1/20 8:00') == at8,\n"
       "  Date.parse('1/20/2009') == day, Date.parse('1-20-2009') == day, Date.parse('January 20, 2009') == day,\n"
       "  Date.parse('Tuesday, January 20, 2009 (comment) 8:00 AM') == at8,\n"
       "  Date.parse('1-20-2009 8:00 PM') == at8 + 12 * 3600000];",
       "true,true,true,true,true,true,true"},
      {"out = [Date.parse('Jan 20 2009 08:00 -0300'), Date.parse('Tue Jan 20 08:00:00 UTC+0800 2009'),\n"
       "  Date.parse('Jan 20 2009 8:00 PST'), Date.parse('Tue, 20 Jan 2009 08:00:00 GMT')];",
       "1232449200000,1232409600000,1232467200000,1232438400000"},
      {"out = [Date.parse('1/20/2009 13:00 PM'), Date.parse('not a date'), Date.parse()];", "NaN,NaN,NaN"},
      {"out = [typeof Date.parse, Date.parse.length, new Date(Date.parse('1-20-2009')).getDate()];", "function,1,20"},
  });
}

TEST_F(JscriptLibraryTest, GetVarDateGivesTheLibraryADate) {
  ExpectPages({
      {"var d = Server.CreateObject('Scripting.Dictionary'); var when = new Date(2009, 0, 20, 8, 30);\n"
       "d.Add('when', when.getVarDate()); var back = d('when');\n"
       "out = [back instanceof Date, back.getTime() == when.getTime(), String(when.getVarDate()),\n"
       "  typeof when.getVarDate()];",
       "true,true,2009-1-20 8:30:00,object"},
      {"try { Date.prototype.getVarDate.call({}); } catch (e) { out = e.number & 0xFFFF; }", "5006"},
  });
  // A date the library hands over shares the prototype of the page's dates.
  ExpectPages({
      {"var d = Server.CreateObject('Scripting.Dictionary'); d.Add('when', new Date(2009, 0, 20));\n"
       "out = d('when').getYear() + ' ' + typeof d('when').getVarDate;",
       "2009 function"},
  });
}

TEST_F(JscriptLibraryTest, LanguageFeaturesLegacyPagesRelyOn) {
  ExpectPages({
      {"out = 'x'.bold() + 'x'.italics() + 'x'.link('a.asp') + 'x'.anchor('top') + 'x'.fontcolor('red') +\n"
       "  'x'.fontsize(2) + 'x'.big() + 'x'.small() + 'x'.strike() + 'x'.sub() + 'x'.sup() + 'x'.fixed();",
       "<b>x</b><i>x</i><a href=\"a.asp\">x</a><a name=\"top\">x</a><font color=\"red\">x</font>"
       "<font size=\"2\">x</font><big>x</big><small>x</small><strike>x</strike><sub>x</sub><sup>x</sup>"
       "<tt>x</tt>"},
      {"/(\\d+)-(\\d+)/.test('tel 010-8888 ok');\n"
       "out = [RegExp.$1, RegExp.$2, RegExp.$3, RegExp.lastMatch, RegExp.leftContext, RegExp.rightContext];",
       "010,8888,,010-8888,tel , ok"},
      {"function f(a) { return g(); } function g() { return f.arguments.length + ':' + f.arguments[1]; }\n"
       "out = f(1, 'two');",
       "2:two"},
      {"function count() { return arguments.length; } out = count(1, 2, 3);", "3"},
      {"function add(a, b) {\n  return a + b; // sum\n}\nout = add.toString();",
       "function add(a, b) {\n  return a + b; // sum\n}"},
  });
}

}  // namespace
}  // namespace vrel
