// Compiled page scripts, kept once per process and shared by every worker thread.
//
// An entry is the engine's bytecode for a page together with its line map and the stamps of every
// file it was built from; it is used only while all those files are unchanged, so an edit of the
// page or of any file it includes is compiled again on the next request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vrel/automation/file_stamp.h"
#include "vrel/automation/page_source.h"

namespace vrel {

struct CompiledPage {
  std::string bytecode;
  std::string compile_name;
  LineMap lines;
  std::vector<FileStamp> files;
};

// The entry for `key` when its files are unchanged; null otherwise.
std::shared_ptr<const CompiledPage> FindCompiledPage(const std::string& key);
void StoreCompiledPage(const std::string& key, std::shared_ptr<const CompiledPage> page);

// How many times a page was compiled in this process (for tests and benchmarks).
long PageCompilations();
void CountPageCompilation();

}  // namespace vrel
