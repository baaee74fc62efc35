// ParserKey with 500 keywords ("kw000" to "kw499") over a 1 MB article in which each keyword stands
// in about 50 paragraphs; the keyword list comes from the application cache after the first call,
// as on a site. The goal: under 100 ms a call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_components.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"

namespace {

constexpr int kKeywords = 500;

std::string KeywordName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "kw%03d", i);
  return name;
}

void MakeKeyTable(const std::string& connection_string) {
  vrel::Catalog().Create(connection_string);
  vrel::Connection conn;
  conn.Open(connection_string);
  conn.Execute(
      "create table key (id integer primary key, name varchar(20), style varchar(2), fontsize int, url varchar(50), "
      "replacenum int, target int, sitelink int, rank int)");
  for (int i = 0; i < kKeywords; ++i) {
    const std::string name = KeywordName(i);
    conn.Execute("insert into key (name, style, fontsize, url, replacenum, target, sitelink, rank) values ('" + name +
                 "', '22', 12, '/tag/" + name + "', 0, 1, 1, " + std::to_string(i) + ")");
  }
  conn.Close();
}

std::string Article() {
  std::string article;
  for (int i = 0; article.size() < (1 << 20); i = (i + 1) % kKeywords) {
    article += "<p>第" + std::to_string(i) + "段 内容 " + KeywordName(i) + " 简体中文站点</p>\r\n";
  }
  return article;
}

void BM_ParserKey(benchmark::State& state) {
  char folder[] = "/tmp/vrel-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  MakeKeyTable("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + std::string(folder) + "/site.mdb");
  const std::string article = Article();
  vrel::MemoryHost host(folder);
  host.Run(vrel::PageRequest{}, [&] {
    vrel::Lib lib;
    lib.Prm->DB = "access:///site.mdb";
    lib.Prm->tbPre = "";
    if (lib.ParserKey(article).Str().find("<a href=\"/tag/kw499\"") == std::string::npos) {
      state.SkipWithError("no keyword was linked");
      return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lib.ParserKey(article));
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ParserKey)->Unit(benchmark::kMillisecond);

}  // namespace
