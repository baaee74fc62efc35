// GetTemplate on the demo site's front-page template: built from the files every time (no
// lifetime, and the application cache emptied before each call, since the template's top include
// carries a lifetime of its own) and served from the application cache (a lifetime).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace {

void LoadTemplate(benchmark::State& state, const vrel::Variant& lifetime, bool empty_cache_first) {
  vrel::MemoryHost host((std::filesystem::path(__FILE__).parent_path().parent_path() / "site").string(), "utf-8");
  host.Run({}, [&] {
    vrel::Lib lib;
    for (auto _ : state) {
      if (empty_cache_first) lib.ClsCache();
      benchmark::DoNotOptimize(lib.GetTemplate("/templates/index.html", "/templates/", "utf-8", lifetime));
    }
  });
}

void BM_GetTemplateUncached(benchmark::State& state) { LoadTemplate(state, "", true); }
BENCHMARK(BM_GetTemplateUncached)->Unit(benchmark::kMicrosecond);

void BM_GetTemplateCached(benchmark::State& state) { LoadTemplate(state, 600, false); }
BENCHMARK(BM_GetTemplateCached)->Unit(benchmark::kMicrosecond);

}  // namespace
