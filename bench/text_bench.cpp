// Digest throughput beside OpenSSL's, and the content transforms on a 1 MB article.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "vrel/base/charset.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_components.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"
#include "vrel/text/md5.h"

namespace {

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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MD5HexOfText)->Unit(benchmark::kMillisecond);

void BM_Md5DigestOfBytes(benchmark::State& state) {
  const std::string bytes = vrel::FromUtf8(Article(), "gbk");
  for (auto _ : state) benchmark::DoNotOptimize(vrel::Md5Digest(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Md5DigestOfBytes)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5OfBytes(benchmark::State& state) {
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
void OnPage(Body body, const std::string& site_root = "/") {
  vrel::MemoryHost host(site_root);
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

// 500 keywords ("kw000" to "kw499"), each in about 50 paragraphs of a 1 MB article; the keyword
// list comes from the application cache after the first call, as on a site.
void BM_ParserKey(benchmark::State& state) {
  char folder[] = "/tmp/vrel-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::string file = std::string(folder) + "/site.mdb";
  const std::string connection_string = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
  vrel::Catalog().Create(connection_string);
  {
    vrel::Connection conn;
    conn.Open(connection_string);
    conn.Execute(
        "create table key (id integer primary key, name varchar(20), style varchar(2), fontsize int, url varchar(50), "
        "replacenum int, target int, sitelink int, rank int)");
    for (int i = 0; i < 500; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "kw%03d", i);
      conn.Execute(std::string("insert into key (name, style, fontsize, url, replacenum, target, sitelink, rank) "
                               "values ('") + name + "', '22', 12, '/tag/" + name + "', 0, 1, 1, " + std::to_string(i) + ")");
    }
    conn.Close();
  }
  std::string article;
  for (int i = 0; article.size() < (1 << 20); i = (i + 1) % 500) {
    char name[8];
    std::snprintf(name, sizeof name, "kw%03d", i);
    article += std::string("<p>第") + std::to_string(i) + "段 内容 " + name + " 简体中文站点</p>\r\n";
  }
  OnPage(
      [&](vrel::Lib& lib) {
        lib.Prm->DB = "access:///site.mdb";
        lib.Prm->tbPre = "";
        for (auto _ : state) benchmark::DoNotOptimize(lib.ParserKey(article));
      },
      folder);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ParserKey)->Unit(benchmark::kMillisecond);

}  // namespace
