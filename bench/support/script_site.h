// A site of page scripts in a temporary folder, and the loop that runs one of its pages per
// iteration on the in-memory host (UTF-8 site).
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "vrel/frame/host/memory_host.h"

namespace vrel::bench {

class ScriptSite {
 public:
  ScriptSite();
  ~ScriptSite();
  ScriptSite(const ScriptSite&) = delete;
  ScriptSite& operator=(const ScriptSite&) = delete;

  // Writes a page at a site path ("/lib.asp"), dated a minute back: a file changed in the last few
  // seconds is compared by content on every request, which a deployed site does not pay.
  void Write(const std::string& site_path, std::string_view text) const;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// Runs the page `request` names once per iteration on a host of the site in `codepage`; with
// `expect`, an answer that does not start with it is an error, so that a failing page is never
// measured in place of the page.
void RunScriptPage(benchmark::State& state, const ScriptSite& site, const PageRequest& request,
                   std::string_view codepage = "utf-8", std::string_view expect = {});
// The same for a plain GET of `page` ("/lib.asp").
void RunScriptPage(benchmark::State& state, const ScriptSite& site, const char* page, std::string_view expect = {});

}  // namespace vrel::bench
