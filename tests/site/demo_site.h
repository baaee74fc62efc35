// A copy of the demo site in a temporary folder, without its database, run on one in-memory host
// in the site's code page: every test starts from the first run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel::testing {

class DemoSite {
 public:
  DemoSite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-demo-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::copy(std::string(VREL_TEST_DATA) + "/../site", root_, std::filesystem::copy_options::recursive);
    std::filesystem::remove(root_ + "/data/vrelpad.db");
    host_.emplace(root_, "gbk");
  }
  ~DemoSite() { std::filesystem::remove_all(root_); }
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  struct Outcome {
    PageResult result;
    std::optional<ScriptFailure> failure;
  };

  Outcome Run(const std::string& site_path, PageRequest request = {}) {
    request.script_name = site_path;
    Outcome outcome;
    outcome.result =
        host_->Run(request, [&] { outcome.failure = RunPageScript(root_, site_path, host_->codepage()); });
    return outcome;
  }

  // GET with a query string.
  Outcome Get(const std::string& site_path, const std::string& query = "") {
    PageRequest request;
    request.query_string = query;
    return Run(site_path, request);
  }

  // POST of decoded form values.
  Outcome Post(const std::string& site_path, const std::string& query, NameValues form) {
    PageRequest request;
    request.method = "POST";
    request.query_string = query;
    request.form = std::move(form);
    return Run(site_path, request);
  }

  const std::string& root() const { return root_; }
  MemoryHost& host() { return *host_; }

 private:
  std::string root_;
  std::optional<MemoryHost> host_;
};

}  // namespace vrel::testing
