#include "vrel/automation/page_cache.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace vrel {
namespace {

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const CompiledPage>> pages;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::atomic<long> compilations{0};

}  // namespace

std::shared_ptr<const CompiledPage> FindCompiledPage(const std::string& key) {
  std::shared_ptr<const CompiledPage> page;
  {
    std::lock_guard lock(TheCache().mutex);
    auto it = TheCache().pages.find(key);
    if (it == TheCache().pages.end()) return nullptr;
    page = it->second;
  }
  // Checked outside the lock: the files are read from disk.
  for (const FileStamp& file : page->files) {
    if (!file.Unchanged()) return nullptr;
  }
  return page;
}

void StoreCompiledPage(const std::string& key, std::shared_ptr<const CompiledPage> page) {
  std::lock_guard lock(TheCache().mutex);
  TheCache().pages[key] = std::move(page);
}

long PageCompilations() { return compilations.load(); }
void CountPageCompilation() { ++compilations; }

}  // namespace vrel
