// The administration list page of the load site (bench/site/news.asp: session check, Header, a
// Lib_Record page of 20 rows in Access page mode, five columns, List, Page, Footer) on the in-memory
// host, at page 37 and page 900 of 20,000 rows, beside the two statements it needs (the count and the
// page of rows) run by the SQLite C API alone, and beside the empty page (a Lib and "ok").
// The goal: list page <= empty page + 1.3 x the two statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/support/load_site_settings.h"
#include "bench/support/sqlite_alone.h"
#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/host/object_context.h"
#include "vrel/frame/lib.h"
#include "vrel/lists/lib_record.h"

namespace vrel {
namespace {

constexpr int kPageSize = 20;

// A copy of bench/site in a temporary folder with its database made from data/news.sql, as the
// wrk run makes it.
class LoadSite {
 public:
  static const LoadSite& Get() {
    static const LoadSite site;
    return site;
  }
  const std::string& root() const { return root_; }
  std::string database() const { return root_ + "/data/news.db"; }

 private:
  LoadSite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-load-site-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::copy(std::filesystem::path(__FILE__).parent_path() / "site", root_,
                          std::filesystem::copy_options::recursive);
    // A page file changed in the last few seconds is compared by content on every request, which
    // a deployed site does not pay.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) {
        std::filesystem::last_write_time(entry.path(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
      }
    }
    std::stringstream sql;
    sql << std::ifstream(root_ + "/data/news.sql").rdbuf();
    sqlite3* db = nullptr;
    sqlite3_open(database().c_str(), &db);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + message);
  }
  ~LoadSite() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string root_;
};

PageRequest RequestFor(const std::string& page, const std::string& query = "") {
  PageRequest request;
  request.script_name = page;
  request.query_string = query;
  return request;
}

// Runs `page` once per iteration on one host, after signing in; the first answer must hold
// `expect`, so that a log-in redirect or an error is never measured in place of the page.
void RunPage(benchmark::State& state, const std::string& page, const std::string& query, const std::string& expect) {
  const LoadSite& site = LoadSite::Get();
  MemoryHost host(site.root(), "gbk");
  auto run = [&](const PageRequest& request) {
    return host.Run(request, [&] { RunPageScript(site.root(), request.script_name, "gbk"); });
  };
  run(RequestFor("/login.asp"));
  const PageRequest request = RequestFor(page, query);
  PageResult first = run(request);
  if (first.status != 200 || first.body.find(expect) == std::string::npos) {
    state.SkipWithError(("unexpected answer: " + first.body.substr(0, 200)).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run(request).body);
}

void BM_EmptyPage(benchmark::State& state) { RunPage(state, "/empty.asp", "", "ok"); }
BENCHMARK(BM_EmptyPage)->Unit(benchmark::kMicrosecond);

void BM_ListPage(benchmark::State& state) {
  const std::string page = std::to_string(state.range(0));
  RunPage(state, "/news.asp", "p=" + page, "class=\"current\">" + page + "<");
}
BENCHMARK(BM_ListPage)->Arg(37)->Arg(900)->ArgNames({"p"})->Unit(benchmark::kMicrosecond);

// The same two pages written in C++, as a site's compiled pages are: what the library itself costs,
// without the script engine's share.
void RunCppPage(benchmark::State& state, const PageRequest& request, const std::function<void()>& page,
                const std::string& expect) {
  MemoryHost host(LoadSite::Get().root(), "gbk");
  host.Run(RequestFor("/login.asp"), [] { CurrentObjectContext()->session->Set("username", Variant("admin")); });
  PageResult first = host.Run(request, page);
  if (first.status != 200 || first.body.find(expect) == std::string::npos) {
    state.SkipWithError(("unexpected answer: " + first.body.substr(0, 200)).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(host.Run(request, page).body);
}

void BM_CppEmptyPage(benchmark::State& state) {
  RunCppPage(state, RequestFor("/empty.asp"), [] {
    Lib lib;
    bench::AssignLoadSiteSettings(lib);
    lib.ECHO("ok");
    lib.Term();
  }, "ok");
}
BENCHMARK(BM_CppEmptyPage)->Unit(benchmark::kMicrosecond);

void BM_CppListPage(benchmark::State& state) {
  const std::string page = std::to_string(state.range(0));
  RunCppPage(state, RequestFor("/news.asp", "p=" + page), [] {
    Lib lib;
    bench::AssignLoadSiteSettings(lib);
    if (CurrentObjectContext()->session->Get("username").IsEmpty()) lib.Go("login.asp");
    lib.Prm->Title = "新闻管理";
    lib.Prm->Navs = "全部新闻:$this;添加新闻:news_edit.asp";
    lib.Prm->Search = "true";
    lib.Header(true);
    Lib_Record& db = *lib.DB;
    db.Init();
    db.Table = "{pre}news";
    db.Field = "id,title,hits,addtime";
    db.Num = 20;
    db.CutPage = true;
    db.Query();
    db.Item("ID", "rs[0]", 50);
    db.Item("标题", "<a href=\"news_edit.asp?id=rs[0]\">rs[1]</a>", "title");
    db.Item("点击", "rs[2]", 60);
    db.Item("添加时间", "rs[3]", 160);
    db.Item("操作", "<a href=\"news_edit.asp?id=rs[0]\">改</a> $delete", 70);
    db.List();
    db.Page();
    lib.Footer(true);
    lib.Term();
  }, "class=\"current\">" + page + "<");
}
BENCHMARK(BM_CppListPage)->Arg(37)->Arg(900)->ArgNames({"p"})->Unit(benchmark::kMicrosecond);

// What the page needs from the database and nothing else: the count and the page of rows.
void BM_ListStatementsAlone(benchmark::State& state) {
  bench::SqliteAlone db(LoadSite::Get().database());
  const std::string page = "SELECT id,title,hits,addtime FROM vp_news ORDER BY id desc LIMIT " +
                           std::to_string(kPageSize) + " OFFSET " + std::to_string(kPageSize * (state.range(0) - 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.Run("SELECT COUNT(*) FROM vp_news"));
    if (db.Run(page) != kPageSize) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_ListStatementsAlone)->Arg(37)->Arg(900)->ArgNames({"p"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
