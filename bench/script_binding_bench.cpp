// What a page script pays per member access of a library object, with the page's fixed cost
// spread over many accesses: property sets through a kept object (lib.Prm.X = ...), method calls
// with defaults filled in, property reads, and calls of an object's default member
// (Session("name")), each a thousand times per request.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel {
namespace {

class BindingSite {
 public:
  BindingSite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-binding-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    Write("/set.asp", "var lib = Server.CreateObject('Vrel.Lib');\n"
                      "for (var i = 0; i < 1000; i++) lib.Prm.Title = '新闻管理';\n");
    Write("/call.asp", "var lib = Server.CreateObject('Vrel.Lib');\n"
                       "for (var i = 0; i < 1000; i++) lib.IsNum('12');\n");
    Write("/get.asp", "var lib = Server.CreateObject('Vrel.Lib'); var db = lib.DB, n = 0;\n"
                      "for (var i = 0; i < 1000; i++) n += db.Num;\n");
    Write("/default.asp", "for (var i = 0; i < 1000; i++) Session('username');\n");
  }
  ~BindingSite() { std::filesystem::remove_all(root_); }
  const std::string& root() const { return root_; }

 private:
  void Write(const std::string& site_path, const std::string& code) {
    std::ofstream(root_ + site_path) << "<%@ Language=\"JScript\" %><%\n" << code << "Response.Write('ok');\n%>";
    // A file changed in the last few seconds is compared by content on every request.
    std::filesystem::last_write_time(root_ + site_path, std::filesystem::file_time_type::clock::now() -
                                                            std::chrono::minutes(1));
  }

  std::string root_;
};

void RunBindingPage(benchmark::State& state, const char* page) {
  BindingSite site;
  MemoryHost host(site.root(), "utf-8");
  PageRequest request;
  request.script_name = page;
  for (auto _ : state) {
    PageResult result = host.Run(request, [&] { RunPageScript(site.root(), page, "utf-8"); });
    if (result.body != "ok") state.SkipWithError(("unexpected answer: " + result.body.substr(0, 200)).c_str());
    benchmark::DoNotOptimize(result.body);
  }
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
