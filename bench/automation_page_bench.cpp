// Page scripts per request on the in-memory host: a page of text and values, and a page that
// creates a Lib and calls its members in a loop. Both are compiled once; each request gets a fresh
// global environment and a collection at its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel {
namespace {

class BenchSite {
 public:
  BenchSite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    Write("/hello.asp", "<html><body><h1><%= 'Hello' %></h1><p>第 <%= 1 + 1 %> 页</p></body></html>");
    Write("/lib.asp",
          "<% var lib = Server.CreateObject('Vrel.Lib'); var n = 0;\n"
          "for (var i = 0; i < 100; i++) n += lib.StrLen('新闻标题 ' + i);\n"
          "lib.ECHO(lib.GetDate('2009-10-12 8:05:03', 'yyyy-mm-dd') + ' ' + n); lib.Term(); %>");
  }
  ~BenchSite() { std::filesystem::remove_all(root_); }

  void Write(const std::string& site_path, const std::string& text) { std::ofstream(root_ + site_path) << text; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

void RunPage(benchmark::State& state, const char* page) {
  BenchSite site;
  MemoryHost host(site.root(), "utf-8");
  PageRequest request;
  request.script_name = page;
  for (auto _ : state) {
    PageResult result = host.Run(request, [&] { RunPageScript(site.root(), page, "utf-8"); });
    benchmark::DoNotOptimize(result.body);
  }
}

void BM_TextPage(benchmark::State& state) { RunPage(state, "/hello.asp"); }
BENCHMARK(BM_TextPage);

void BM_LibPage(benchmark::State& state) { RunPage(state, "/lib.asp"); }
BENCHMARK(BM_LibPage);

}  // namespace
}  // namespace vrel
