// Regular expressions: the template asset-link rewrite over 1 MB of HTML (JIT on and off), and a
// short Test with a pattern that is already compiled.
#include <benchmark/benchmark.h>

#include <string>

#include "vrel/base/regex.h"

namespace vrel {
namespace {

const char kAssetPattern[] =
    R"re(<(.*?)(src=|href=|value=|background=)(['|"])(../)*(images/|css/|js/)(.*?)\3(.*?)>)re";
const char kAssetReplacement[] = "<$1$2$3/skin/$5$6$3$7>";

const char kEmailPattern[] = R"re(^([0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])*@([0-9a-zA-Z][-\w]*\.)+[a-zA-Z]*)$)re";

// About 1 MB of template HTML: asset links, plain links, Chinese text.
const std::string& Html() {
  static const std::string html = [] {
    std::string block =
        "<div class=\"news\"><img src=\"../images/logo.gif\" alt=\"标志\" width=\"80\">\n"
        "<a href=\"list.asp?id=12\">新闻列表</a> <link href=\"css/style.css\" rel=\"stylesheet\">\n"
        "<p>这是一段用于测试的中文内容，包含一些 English words and 数字 12345。</p>\n"
        "<script src='js/func.js'></script><td background=\"../../images/bg.png\">单元格</td></div>\n";
    std::string s;
    while (s.size() < (1u << 20)) s += block;
    return s;
  }();
  return html;
}

void BM_ReplaceAssetLinks(benchmark::State& state) {
  SetRegexJit(state.range(0) != 0);
  RegExp re;
  re.Global(true);
  re.IgnoreCase(true);
  re.Pattern(kAssetPattern);
  const std::string& html = Html();
  for (auto _ : state) benchmark::DoNotOptimize(re.Replace(html, kAssetReplacement));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
  SetRegexJit(true);
}
BENCHMARK(BM_ReplaceAssetLinks)->ArgName("jit")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// As `Check` runs: the shared object is given its pattern again before every Test.
void BM_TestCachedPattern(benchmark::State& state) {
  RegExp re;
  re.Global(true);
  re.IgnoreCase(true);
  for (auto _ : state) {
    re.Pattern(kEmailPattern);
    benchmark::DoNotOptimize(re.Test("someone.name@example.com.cn"));
  }
}
BENCHMARK(BM_TestCachedPattern);

// A fresh object each time: the compiled pattern comes from the process-wide cache.
void BM_TestFromProcessCache(benchmark::State& state) {
  for (auto _ : state) {
    RegExp re;
    re.IgnoreCase(true);
    re.Pattern(kEmailPattern);
    benchmark::DoNotOptimize(re.Test("someone.name@example.com.cn"));
  }
}
BENCHMARK(BM_TestFromProcessCache);

}  // namespace
}  // namespace vrel
