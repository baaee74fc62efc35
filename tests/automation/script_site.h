// A site folder of page scripts in a temporary directory, run on one in-memory host.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "vrel/automation/page_runner.h"
#include "vrel/frame/host/memory_host.h"

namespace vrel::testing {

class ScriptSite {
 public:
  explicit ScriptSite(std::string codepage = "utf-8") {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-site-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    host_.emplace(root_, codepage);
  }
  ~ScriptSite() { std::filesystem::remove_all(root_); }
  ScriptSite(const ScriptSite&) = delete;
  ScriptSite& operator=(const ScriptSite&) = delete;

  // Writes a file at a site path ("/inc/a.asp"), making its folders.
  void Write(const std::string& site_path, const std::string& content) const {
    std::filesystem::path path = root_ + site_path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  struct Outcome {
    PageResult result;
    std::optional<ScriptFailure> failure;
  };

  Outcome Run(const std::string& site_path, PageRequest request = {}) {
    request.script_name = site_path;
    Outcome outcome;
    outcome.result = host_->Run(request, [&] { outcome.failure = RunPageScript(root_, site_path, host_->codepage()); });
    return outcome;
  }

  // Writes the page and runs it: the body, or the failure's text when it failed.
  std::string Page(const std::string& source, const std::string& site_path = "/page.asp", PageRequest request = {}) {
    Write(site_path, source);
    Outcome outcome = Run(site_path, std::move(request));
    return outcome.failure ? "FAILED " + outcome.failure->Text() : outcome.result.body;
  }

  const std::string& root() const { return root_; }
  MemoryHost& host() { return *host_; }

 private:
  std::string root_;
  std::optional<MemoryHost> host_;
};

}  // namespace vrel::testing
