// What a page script pays per library member it calls, against the same calls made from C++: a
// page of 200 calls (property sets through a kept object, method calls, property reads and calls
// of an object's default member, 50 of each), run as a page script and as a C++ page on the
// in-memory host. The goal: the script page costs no more than the C++ page plus 2 us a call,
// page set-up included: BM_Script200Calls <= BM_Cpp200Calls + 400 us.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/script_site.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/host/session.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"

namespace vrel {
namespace {

constexpr int kRounds = 50;  // four calls a round

std::string ScriptPage() {
  std::string page = "<%@ Language=\"JScript\" %><%\nvar lib = Server.CreateObject('Vrel.Lib');\n"
                     "var db = lib.DB, n = 0;\n";
  for (int i = 0; i < kRounds; ++i) {
    page += "lib.Prm.Title = '新闻管理'; lib.IsNum('12'); n += db.Num; Session('username');\n";
  }
  return page + "Response.Write('ok');\n%>";
}

void CppPage() {
  Lib lib;
  Lib_Record& db = *lib.DB;
  double n = 0;
  const auto& session = CurrentObjectContext()->session;
  for (int i = 0; i < kRounds; ++i) {
    lib.Prm->Title = "新闻管理";
    benchmark::DoNotOptimize(lib.IsNum(Variant("12")));
    n += db.Num.ToDouble();
    benchmark::DoNotOptimize(session->Get("username"));
  }
  benchmark::DoNotOptimize(n);
  CurrentObjectContext()->response->Write("ok");
}

void BM_Script200Calls(benchmark::State& state) {
  bench::ScriptSite site;
  site.Write("/calls.asp", ScriptPage());
  bench::RunScriptPage(state, site, "/calls.asp", "ok");
}
BENCHMARK(BM_Script200Calls)->Unit(benchmark::kMicrosecond);

void BM_Cpp200Calls(benchmark::State& state) {
  MemoryHost host("/tmp", "utf-8");
  PageRequest request;
  request.script_name = "/calls.asp";
  for (auto _ : state) benchmark::DoNotOptimize(host.Run(request, CppPage).body);
}
BENCHMARK(BM_Cpp200Calls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
