// What a page script pays per member access of a library object, with the page's fixed cost
// spread over many accesses: property sets through a kept object (lib.Prm.X = ...), method calls
// with defaults filled in, property reads, and calls of an object's default member
// (Session("name")), each a thousand times per request.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/script_site.h"

namespace vrel {
namespace {

// The page's code between the directive and its "ok".
std::string Page(const std::string& code) {
  return "<%@ Language=\"JScript\" %><%\n" + code + "Response.Write('ok');\n%>";
}

void RunBindingPage(benchmark::State& state, const char* page) {
  bench::ScriptSite site;
  site.Write("/set.asp", Page("var lib = Server.CreateObject('Vrel.Lib');\n"
                              "for (var i = 0; i < 1000; i++) lib.Prm.Title = '新闻管理';\n"));
  site.Write("/call.asp", Page("var lib = Server.CreateObject('Vrel.Lib');\n"
                               "for (var i = 0; i < 1000; i++) lib.IsNum('12');\n"));
  site.Write("/get.asp", Page("var lib = Server.CreateObject('Vrel.Lib'); var db = lib.DB, n = 0;\n"
                              "for (var i = 0; i < 1000; i++) n += db.Num;\n"));
  site.Write("/default.asp", Page("for (var i = 0; i < 1000; i++) Session('username');\n"));
  bench::RunScriptPage(state, site, page, "ok");
}

void BM_ScriptPropertySet(benchmark::State& state) { RunBindingPage(state, "/set.asp"); }
BENCHMARK(BM_ScriptPropertySet)->Unit(benchmark::kMicrosecond);

void BM_ScriptMethodCall(benchmark::State& state) { RunBindingPage(state, "/call.asp"); }
BENCHMARK(BM_ScriptMethodCall)->Unit(benchmark::kMicrosecond);

void BM_ScriptPropertyGet(benchmark::State& state) { RunBindingPage(state, "/get.asp"); }
BENCHMARK(BM_ScriptPropertyGet)->Unit(benchmark::kMicrosecond);

void BM_ScriptDefaultMember(benchmark::State& state) { RunBindingPage(state, "/default.asp"); }
BENCHMARK(BM_ScriptDefaultMember)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
