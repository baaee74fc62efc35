// What every page pays before its first statement, piece by piece, on the in-memory host: a page
// run alone (host objects, response), a C++ page that creates a Lib, assigns the settings of a
// site's configuration include and writes "ok", a page script that writes a word without a Lib,
// and the load site's empty page (a Lib and "ok" from script).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/support/load_site_settings.h"
#include "bench/support/script_site.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/host/response.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

PageRequest NewsRequest() {
  PageRequest request;
  request.script_name = "/admin/news.asp";
  request.query_string = "act=list&p=3&key=%D0%C2%CE%C5";
  request.cookies = {{"VRELSESSIONID", "0123456789abcdef0123456789abcdef"}};
  return request;
}

void BM_HostPageRun(benchmark::State& state) {
  MemoryHost host("/tmp", "gbk");
  const PageRequest request = NewsRequest();
  for (auto _ : state) benchmark::DoNotOptimize(host.Run(request, [] { CurrentObjectContext()->response->Write("ok"); }).body);
}
BENCHMARK(BM_HostPageRun);

void BM_CppPageWithLib(benchmark::State& state) {
  MemoryHost host("/tmp", "gbk");
  const PageRequest request = NewsRequest();
  for (auto _ : state) {
    PageResult result = host.Run(request, [] {
      Lib lib;
      bench::AssignLoadSiteSettings(lib);
      lib.ECHO("ok");
      lib.Term();
    });
    benchmark::DoNotOptimize(result.body);
  }
}
BENCHMARK(BM_CppPageWithLib);

void RunScript(benchmark::State& state, const char* page) {
  bench::ScriptSite site;
  site.Write("/word.asp", "<% Response.Write('ok'); %>");
  std::ifstream empty(std::filesystem::path(__FILE__).parent_path() / "site" / "empty.asp", std::ios::binary);
  site.Write("/empty.asp", std::string(std::istreambuf_iterator<char>(empty), {}));
  PageRequest request = NewsRequest();
  request.script_name = page;
  bench::RunScriptPage(state, site, request, "gbk", "ok");
}

void BM_ScriptWord(benchmark::State& state) { RunScript(state, "/word.asp"); }
BENCHMARK(BM_ScriptWord);

void BM_ScriptEmptyPage(benchmark::State& state) { RunScript(state, "/empty.asp"); }
BENCHMARK(BM_ScriptEmptyPage);

}  // namespace
}  // namespace vrel
