// What every page pays before its first statement, piece by piece, on the in-memory host: a page
// run alone (host objects, response), a C++ page that creates a Lib, assigns the settings of a
// site's configuration include and writes "ok", a page script that writes a word without a Lib,
// and the load site's empty page (a Lib and "ok" from script).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "vrel/automation/page_runner.h"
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
      lib.Prm->DB = "access:///data/news.db";
      lib.Prm->tbPre = "vp_";
      lib.Prm->CachePre = "vrelpad_bench_";
      lib.Prm->Src = "/";
      lib.Prm->Charset = "gbk";
      lib.Prm->Url = "github.com/vrelpad";
      lib.Prm->LogoutURL = "login.asp?act=logout";
      lib.Prm->Guide = "前台首页:index.asp;新闻列表:news.asp";
      lib.Prm->Help = "help.html";
      lib.ECHO("ok");
      lib.Term();
    });
    benchmark::DoNotOptimize(result.body);
  }
}
BENCHMARK(BM_CppPageWithLib);

class ScriptSite {
 public:
  ScriptSite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-page-costs-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::ofstream(root_ + "/word.asp") << "<% Response.Write('ok'); %>";
    std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "site" / "empty.asp",
                               root_ + "/empty.asp");
    // A deployed site's files are older than the few seconds in which a page is checked by content.
    for (const char* name : {"/word.asp", "/empty.asp"}) {
      std::filesystem::last_write_time(root_ + name, std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::minutes(1));
    }
  }
  ~ScriptSite() { std::filesystem::remove_all(root_); }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

void RunScript(benchmark::State& state, const char* page) {
  ScriptSite site;
  MemoryHost host(site.root(), "gbk");
  PageRequest request = NewsRequest();
  request.script_name = page;
  for (auto _ : state) {
    PageResult result = host.Run(request, [&] { RunPageScript(site.root(), page, "gbk"); });
    if (result.body.rfind("ok", 0) != 0) state.SkipWithError(("unexpected answer: " + result.body).c_str());
    benchmark::DoNotOptimize(result.body);
  }
}

void BM_ScriptWord(benchmark::State& state) { RunScript(state, "/word.asp"); }
BENCHMARK(BM_ScriptWord);

void BM_ScriptEmptyPage(benchmark::State& state) { RunScript(state, "/empty.asp"); }
BENCHMARK(BM_ScriptEmptyPage);

}  // namespace
}  // namespace vrel
