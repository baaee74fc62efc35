/*
 * Keeps page scripts in a temporary folder and times them. Write puts pages into the folder,
 * RunScriptPage runs one of them per benchmark iteration, and the folder goes away with the
 * ScriptSite, which must outlive the loop.
 */
#include "bench/support/script_site.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "vrel/automation/page_runner.h"

namespace vrel::bench {

ScriptSite::ScriptSite() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

ScriptSite::~ScriptSite() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ScriptSite::Write(const std::string& site_path, std::string_view text) const {
  // The unnamed stream is closed at the end of this statement, so no late write can undo the date
  // set next.
  std::ofstream(root_ + site_path, std::ios::binary) << text;
  std::filesystem::last_write_time(root_ + site_path,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

void RunScriptPage(benchmark::State& state, const ScriptSite& site, const PageRequest& request,
                   std::string_view codepage, std::string_view expect) {
  MemoryHost host(site.root(), std::string(codepage));
  for (auto _ : state) {
    PageResult result = host.Run(request, [&] { RunPageScript(site.root(), request.script_name, codepage); });
    if (!expect.empty() && !result.body.starts_with(expect)) {
      state.SkipWithError(("unexpected answer: " + result.body.substr(0, 200)).c_str());
      // SkipWithError only marks the run as failed; the loop has to be left by hand.
      break;
    }
    benchmark::DoNotOptimize(result.body);
  }
}

void RunScriptPage(benchmark::State& state, const ScriptSite& site, const char* page, std::string_view expect) {
  PageRequest request;
  request.script_name = page;
  RunScriptPage(state, site, request, "utf-8", expect);
}

}  // namespace vrel::bench
