// What a page script pays per library member it calls, against the same calls made from C++: a
// page of 200 calls (property sets through a kept object, method calls, property reads and calls
// of an object's default member, 50 of each), run as a page script and as a C++ page on the
// in-memory host. The goal: the script page costs no more than the C++ page plus 2 us a call,
// page set-up included. The counter "allowance_us" is the C++ page's time plus 400 us.
#include <benchmark/benchmark.h>

#include <chrono>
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

double CppPageMicroseconds() {
  MemoryHost host("/tmp", "utf-8");
  PageRequest request;
  request.script_name = "/calls.asp";
  for (int i = 0; i < 100; ++i) host.Run(request, CppPage);
  constexpr int kRuns = 1000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(host.Run(request, CppPage).body);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

void BM_Script200Calls(benchmark::State& state) {
  bench::ScriptSite site;
  site.Write("/calls.asp", ScriptPage());
  bench::RunScriptPage(state, site, "/calls.asp", "ok");
  state.counters["allowance_us"] = CppPageMicroseconds() + 2.0 * 4 * kRounds;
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
