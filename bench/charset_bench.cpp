// Character-set round trips and code-point string functions over 1 MB of mixed Chinese and ASCII.
#include <benchmark/benchmark.h>

#include <string>

#include "vrel/base/ansi.h"
#include "vrel/base/charset.h"
#include "vrel/base/text.h"

namespace {

const std::string& MixedText() {
  static const std::string text = [] {
    const std::string line = "第12章 vrelpad 内容管理系统，简体中文站点 (page 3 of 10)。\r\n";
    std::string s;
    while (s.size() < (1 << 20)) s += line;
    return s;
  }();
  return text;
}

void BM_Utf8ToGbkToUtf8(benchmark::State& state) {
  const std::string& text = MixedText();
  for (auto _ : state) {
    const std::string gbk = vrel::FromUtf8(text, "gbk");
    benchmark::DoNotOptimize(vrel::ToUtf8(gbk, "gbk"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToGbkToUtf8)->Unit(benchmark::kMillisecond);

void BM_Len(benchmark::State& state) {
  const std::string& text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(vrel::Len(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Len)->Unit(benchmark::kMicrosecond);

void BM_MidFromTheMiddle(benchmark::State& state) {
  const std::string& text = MixedText();
  const std::int64_t half = vrel::Len(text) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(vrel::Mid(text, half, 100));
}
BENCHMARK(BM_MidFromTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_TextWidth(benchmark::State& state) {
  const std::string& text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(vrel::TextWidth(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextWidth)->Unit(benchmark::kMillisecond);

void BM_ReplaceTextCompare(benchmark::State& state) {
  const std::string& text = MixedText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(vrel::Replace(text, "VRELPAD", "Vrelpad", 1, -1, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceTextCompare)->Unit(benchmark::kMillisecond);

}  // namespace
