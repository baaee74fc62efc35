// Page scripts per request on the in-memory host: a page of text and values, and a page that
// creates a Lib and calls its members in a loop. Both are compiled once; each request gets a fresh
// global environment and a collection at its end.
#include <benchmark/benchmark.h>

#include "bench/support/script_site.h"

namespace vrel {
namespace {

void RunPage(benchmark::State& state, const char* page) {
  bench::ScriptSite site;
  site.Write("/hello.asp", "<html><body><h1><%= 'Hello' %></h1><p>第 <%= 1 + 1 %> 页</p></body></html>");
  site.Write("/lib.asp",
             "<% var lib = Server.CreateObject('Vrel.Lib'); var n = 0;\n"
             "for (var i = 0; i < 100; i++) n += lib.StrLen('新闻标题 ' + i);\n"
             "lib.ECHO(lib.GetDate('2009-10-12 8:05:03', 'yyyy-mm-dd') + ' ' + n); lib.Term(); %>");
  bench::RunScriptPage(state, site, page);
}

void BM_TextPage(benchmark::State& state) { RunPage(state, "/hello.asp"); }
BENCHMARK(BM_TextPage);

void BM_LibPage(benchmark::State& state) { RunPage(state, "/lib.asp"); }
BENCHMARK(BM_LibPage);

}  // namespace
}  // namespace vrel
