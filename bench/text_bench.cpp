// Digest throughput beside OpenSSL's, and the content transforms on a 1 MB article.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "vrel/base/charset.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"
#include "vrel/text/md5.h"

namespace {

// Built on the first call and shared by the benchmarks. Whole blocks are appended until the text
// holds at least 1,048,576 bytes, so it overshoots by less than one block and never ends inside a
// character.
const std::string& Article() {
  static const std::string text = [] {
    const std::string block =
        "<div class=\"para\"><p>第12章 vrelpad 内容管理系统，简体中文站点。<img src=\"http://img.example.cn/a/12.jpg\">"
        "</p>\r\n<table><tr><td>栏目</td><td>新闻 <a href=\"/news.asp?id=3\">链接</a></td></tr></table></div>\r\n";
    std::string s;
    while (s.size() < (1 << 20)) s += block;
    return s;
  }();
  return text;
}

void BM_MD5HexOfText(benchmark::State& state) {
  const std::string& text = Article();
  for (auto _ : state) benchmark::DoNotOptimize(vrel::MD5Hex(text, 32));
  // Counts the UTF-8 size. The two benchmarks below count GBK bytes, which are fewer for the same
  // article, since a Chinese character takes two bytes there instead of three.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MD5HexOfText)->Unit(benchmark::kMillisecond);

void BM_Md5DigestOfBytes(benchmark::State& state) {
  // Converted before the loop, so that only the digest is timed.
  const std::string bytes = vrel::FromUtf8(Article(), "gbk");
  for (auto _ : state) benchmark::DoNotOptimize(vrel::Md5Digest(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Md5DigestOfBytes)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5OfBytes(benchmark::State& state) {
  // The same bytes as in the benchmark above, which makes the two rates directly comparable.
  const std::string bytes = vrel::FromUtf8(Article(), "gbk");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OpenSslMd5OfBytes)->Unit(benchmark::kMillisecond);

// Runs `body` with a Lib on the in-memory host.
template <class Body>
void OnPage(Body body) {
  // The timing loop sits inside the body, so the host and the Lib are set up once and stay out of
  // the measured time.
  vrel::MemoryHost host("/");
  host.Run(vrel::PageRequest{}, [&] {
    vrel::Lib lib;
    body(lib);
  });
}

void BM_FormatHTML(benchmark::State& state) {
  OnPage([&](vrel::Lib& lib) {
    for (auto _ : state) benchmark::DoNotOptimize(lib.FormatHTML(Article()));
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Article().size()));
}
BENCHMARK(BM_FormatHTML)->Unit(benchmark::kMillisecond);

void BM_GetPicture(benchmark::State& state) {
  OnPage([&](vrel::Lib& lib) {
    for (auto _ : state) benchmark::DoNotOptimize(lib.GetPicture(Article()));
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Article().size()));
}
BENCHMARK(BM_GetPicture)->Unit(benchmark::kMillisecond);

}  // namespace
