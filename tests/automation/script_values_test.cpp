// Values between page scripts and the library, both ways, through pages on the in-memory host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/automation/probe_component.h"
#include "tests/automation/script_site.h"
#include "vrel/automation/component_progids.h"

namespace vrel {
namespace {

using testing::ProbeComponent;
using testing::ScriptSite;

class ScriptValuesTest : public ::testing::Test {
 protected:
  ScriptValuesTest() { RegisterAutomationComponents(); }

  // Runs `code` after `var p = Server.CreateObject("Test.Probe")` and returns what it wrote.
  std::string Script(const std::string& code) {
    return site_.Page("<% var p = Server.CreateObject('Test.Probe');\n" + code + " %>", "/values.asp");
  }

  ProbeComponent probe_;
  ScriptSite site_;
};

TEST_F(ScriptValuesTest, ScriptValuesReachTheLibraryAsTheirSubtypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"undefined", "Empty"},        {"null", "Null"},
      {"true", "Boolean"},           {"42", "Long"},
      {"-0", "Long"},                {"2147483647", "Long"},
      {"-2147483648", "Long"},       {"2147483648", "Double"},
      {"1.5", "Double"},             {"NaN", "Double"},
      {"'text'", "String"},          {"new Date()", "Date"},
      {"[1, 'a']", "Variant()"},     {"{a: 1}", "JScriptTypeInfo"},
      {"function () {}", "JScriptTypeInfo"}, {"p", "Probe"},
      {"p.Grid()", "Variant()"},     {"new VBArray(p.Grid())", "Variant()"},
      {"ByRef(5)", "Long"},          {"new Uint8Array(2)", "Variant()"},
  };
  for (const auto& [expression, type] : cases) {
    EXPECT_EQ(Script(std::string("Response.Write(p.TypeOf(") + expression + "));"), type) << expression;
  }
}

TEST_F(ScriptValuesTest, LibraryValuesReachScriptsAsTheirTypes) {
  EXPECT_EQ(Script("var v = p.Values().toArray(); var out = [];\n"
                   "for (var i = 0; i < v.length; i++) out.push(typeof v[i] + ':' + v[i]);\n"
                   "Response.Write(out.join(' '));"),
            "number:7 number:200 number:1.2345 number:0.5 boolean:true object:null undefined:undefined string:字");
  EXPECT_EQ(Script("Response.Write(p.Echo(undefined) === undefined && p.Echo(null) === null &&\n"
                   "p.Stored === undefined);"),
            "True");
  EXPECT_EQ(Script("var o = p.Echo(p); Response.Write(typeof o.Echo + ' ' + o.Echo(3));"), "function 3");
}

TEST_F(ScriptValuesTest, TextKeepsCharactersOutsideTheBasicPlaneAndStrayBytes) {
  EXPECT_EQ(Script("var s = '\\uD83D\\uDE00'; Response.Write(s.length + ' ' + p.Length(s) + ' ' + "
                   "(p.Echo(s) === s) + ' ' + p.Echo('中文') + ' ' + p.Length('\\uD800'));"),
            "2 1 true 中文 1");
  EXPECT_EQ(Script("var r = p.Raw(); Response.Write(r.length + ' ' + p.IsRaw(r) + ' ' + p.IsRaw(r + ''));"),
            "3 true true");
  EXPECT_EQ(Script("Response.Write(p.Text('\\uD800') === '\\uFFFD');"), "True");
}

// Dates cross in local time, whatever the zone.
TEST_F(ScriptValuesTest, DatesCrossInLocalTime) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  EXPECT_EQ(Script("Response.Write(p.Text(new Date(2009, 9, 12, 8, 5, 3)));"), "2009-10-12 8:05:03");
  EXPECT_EQ(Script("var d = p.Date(); Response.Write((d instanceof Date) + ' ' + d.getFullYear() + '-' +\n"
                   "(d.getMonth() + 1) + '-' + d.getDate() + ' ' + d.getHours() + ':' + d.getMinutes() + ':' +\n"
                   "d.getSeconds() + ' ' + (p.Echo(d).getTime() === d.getTime()));"),
            "true 2009-10-12 8:5:3 true");
  EXPECT_EQ(Script("try { p.Echo(new Date(NaN)); } catch (e) { Response.Write(e.number & 0xFFFF); }"), "13");
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(ScriptValuesTest, ArraysReachScriptsAsVBArrays) {
  EXPECT_EQ(Script("var g = p.Grid();\n"
                   "Response.Write([g.dimensions(), g.lbound(), g.ubound(1), g.lbound(2), g.ubound(2),\n"
                   "  g.getItem(2, 1), g.toArray().join(' ')].join('|'));"),
            "2|1|2|0|2|2,1|1,0 2,0 1,1 2,1 1,2 2,2");
  EXPECT_EQ(Script("var g = p.Grid(); try { g.getItem(3, 0); } catch (e) { Response.Write(e.number & 0xFFFF); }\n"
                   "try { g.ubound(3); } catch (e) { Response.Write(' ' + (e.number & 0xFFFF)); }\n"
                   "try { g.getItem(1); } catch (e) { Response.Write(' ' + (e.number & 0xFFFF)); }"),
            "9 9 9");
  EXPECT_EQ(Script("var g = p.Echo(p.Grid()); Response.Write(g.getItem(1, 0) + ' ' + (g instanceof VBArray));"),
            "1,0 true");
}

TEST_F(ScriptValuesTest, ScriptArraysReachTheLibraryAsArrays) {
  EXPECT_EQ(Script("var a = p.Echo([1, 'two', [3, 4]]);\n"
                   "Response.Write(a.ubound() + ' ' + a.getItem(1) + ' ' + a.getItem(2).toArray().join('+'));"),
            "2 two 3+4");
  EXPECT_EQ(Script("var a = [1]; a.push(a);\ntry { p.Echo(a); } catch (e) { Response.Write(e.number & 0xFFFF); }"),
            "28");
  EXPECT_EQ(Script("var sparse = []; sparse[3] = 'x'; var a = p.Echo(sparse).toArray();\n"
                   "Response.Write(a.length + ' ' + (a[0] === undefined) + ' ' + a[3]);"),
            "4 true x");
}

TEST_F(ScriptValuesTest, ByRefBoxesReceiveWhatTheMemberLeaves) {
  EXPECT_EQ(Script("var v = ByRef(21), w = ByRef('kept'); p.Twice(v, w);\n"
                   "var n = 5; p.Twice(n); Response.Write(v.value + ' ' + w.value + ' ' + n);"),
            "42 kept 5");
  // A by-reference parameter of a Lib member: an empty style code comes back as 11.
  EXPECT_EQ(Script("var lib = Server.CreateObject('Vrel.Lib'); var code = ByRef('');\n"
                   "Response.Write(lib.getstyle('t', code) + ' ' + code.value);"),
            "t 11");
}

TEST_F(ScriptValuesTest, ObjectsAnswerByMemberNameInAnyCase) {
  EXPECT_EQ(Script("p.Stored = 5; p.STORED = p.stored + 1; Response.Write(p.Stored + ' ' + P_ok());\n"
                   "function P_ok() { return p.ECHO('x') + p.echo('y'); }"),
            "6 xy");
  EXPECT_EQ(Script("p.Stored = Server.CreateObject('Test.Probe'); Response.Write(p.Stored.Echo('inner'));"), "inner");
  EXPECT_EQ(Script("var echo = p.Echo; Response.Write(echo('bound') + ' ' + (p.Echo === p.echo));"), "bound true");
  EXPECT_EQ(Script("Response.Write(p(3) + '|' + p.Item(4) + '|' + String(p) + '|' + ('Echo' in p) + ('Nope' in p));"),
            "item 3|item 4|[object Probe]|truefalse");
  EXPECT_EQ(Script("try { p.Nope(); } catch (e) { Response.Write((e.number & 0xFFFF) + ' ' + e.description); }"),
            "438 Object doesn't support this property or method");
}

// A proxy remembers the names a page used on it, up to a number: names made at run time (strings
// the engine frees and makes again) in every spelling, more of them than it remembers, still
// reach their members, and an unknown one still fails.
TEST_F(ScriptValuesTest, ManySpellingsOfNamesMadeAtRunTimeReachTheirMembers) {
  EXPECT_EQ(Script("var names = [], word = 'stored', ok = 0;\n"
                   "for (var bits = 0; bits < 64; bits++) {\n"
                   "  var n = '';\n"
                   "  for (var i = 0; i < 6; i++) {\n"
                   "    n += (bits >> i) & 1 ? word.charAt(i).toUpperCase() : word.charAt(i);\n"
                   "  }\n"
                   "  names.push(n);\n"
                   "}\n"
                   "for (var round = 0; round < 2; round++) {\n"
                   "  for (var k = 0; k < 64; k++) {\n"
                   "    p[names[k].slice(0, 3) + names[k].slice(3)] = k + round;\n"
                   "    if (p[names[(k + 7) % 64]] === k + round) ok++;\n"
                   "  }\n"
                   "}\n"
                   "Response.Write(ok + ' ' + p.ECHO('e') + p['ec' + 'ho']('f') + ' ');\n"
                   "try { p['Stor' + 'ed_']; } catch (e) { Response.Write(e.number & 0xFFFF); }"),
            "128 ef 438");
}

// An automation object keeps its identity: what the library holds is one proxy per page, and
// each read of a method the same function; objects made anew are distinct.
TEST_F(ScriptValuesTest, ObjectsTheLibraryKeepsReadAsTheSameObject) {
  EXPECT_EQ(Script("p.Stored = Server.CreateObject('Test.Probe'); var a = p.Stored;\n"
                   "Response.Write([a === p.stored, a.Echo === p.STORED.echo, Request === Request,\n"
                   "  Server.CreateObject('Test.Probe') === Server.CreateObject('Test.Probe')].join());"),
            "true,true,true,false");
  // The next page has proxies and functions of its own: nothing a page hung on them stays.
  Script("Response.Write.mark = 1; Request.QueryString.mark = 2;");
  EXPECT_EQ(Script("Response.Write(typeof Response.Write.mark + typeof Request.QueryString.mark);"),
            "undefinedundefined");
}

TEST_F(ScriptValuesTest, MissingArgumentsTakeTheirDefaults) {
  EXPECT_EQ(Script("Response.Write(p.Join('a') + ' ' + p.Join('a', 'b') + ' ' + p.Join('a', undefined, 'c'));"),
            "aBC abC ac");
  EXPECT_EQ(Script("try { p.Join(); } catch (e) { Response.Write(e.number & 0xFFFF); }\n"
                   "try { p.Join(1, 2, 3, 4); } catch (e) { Response.Write(' ' + (e.number & 0xFFFF)); }"),
            "450 450");
  EXPECT_EQ(Script("var lib = Server.CreateObject('Vrel.Lib'); Response.Write(lib.IIF(0, 'a') + '|' +\n"
                   "lib.StrLen('ab中') + '|' + lib.GetDate('2009-10-12 8:05:03', 'yyyy/m/d'));"),
            "|4|2009/10/12");
}

TEST_F(ScriptValuesTest, DefaultValuesServeAsPrimitives) {
  EXPECT_EQ(Script("var lib = Server.CreateObject('Vrel.Lib'); var re = lib.Reg; re.Pattern = '(\\\\d+)-(x)?';\n"
                   "var ms = re.Execute('12- 34-x'); var m = ms(0);\n"
                   "Response.Write([ms.Count, '' + m, m == '12', ms.Item(1).FirstIndex, m.SubMatches(0),\n"
                   "  m.SubMatches(1) === undefined, ms(1).SubMatches.Count].join('|'));"),
            "2|12-|false|4|12|true|2");
  PageRequest request;
  request.query_string = "a=1&b=2";
  EXPECT_EQ(site_.Page("<% var q = Request.QueryString; Response.Write(q + '|' + q('a') + '|' + Request('b') + '|' +\n"
                       "Request.querystring('A') + Request.ServerVariables('script_name')); %>",
                       "/q.asp", request),
            "a=1&b=2|1|2|1/q.asp");
}

}  // namespace
}  // namespace vrel
