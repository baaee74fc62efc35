#include "vrel/base/regex_cache.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <deque>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <unordered_map>

#include "vrel/base/error.h"

namespace vrel {
namespace {

bool JitAvailable() {
  static const bool available = [] {
    uint32_t jit = 0;
    return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit != 0;
  }();
  return available;
}

std::string ErrorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "Syntax error in regular expression";
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::shared_ptr<const CompiledRegex> Compile(const std::string& pattern, uint32_t options) {
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) throw std::bad_alloc();
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  pcre2_set_compile_extra_options(context, PCRE2_EXTRA_BAD_ESCAPE_IS_LITERAL);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, context);
  pcre2_compile_context_free(context);
  if (code == nullptr) {
    if (error == PCRE2_ERROR_HEAP_FAILED) throw std::bad_alloc();
    Raise(err::kSyntax, ErrorMessage(error));
  }
  uint32_t groups = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  // A pattern that JIT cannot take (too large, no executable memory) still runs in the interpreter.
  bool jit = JitAvailable() && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  try {
    return std::make_shared<const CompiledRegex>(code, groups, jit);
  } catch (...) {
    pcre2_code_free(code);
    throw;
  }
}

// FIFO rather than LRU: a hit then needs only the shared lock, and the working set of a site (its
// validation and template patterns) is far below the capacity anyway.
class Cache {
 public:
  std::shared_ptr<const CompiledRegex> Get(const std::string& pattern, uint32_t options) {
    std::string key = KeyOf(pattern, options);
    {
      std::shared_lock lock(mutex_);
      auto it = map_.find(key);
      if (it != map_.end()) return it->second;
    }
    // Compile outside the lock: a slow JIT compilation must not stall other threads' lookups. Two
    // threads may compile the same pattern at once; the first to insert wins.
    std::shared_ptr<const CompiledRegex> compiled = Compile(pattern, options);
    std::unique_lock lock(mutex_);
    auto [it, inserted] = map_.emplace(key, compiled);
    if (!inserted) return it->second;
    order_.push_back(std::move(key));
    while (order_.size() > kRegexCacheCapacity) {
      map_.erase(order_.front());
      order_.pop_front();
    }
    return compiled;
  }

  std::size_t Size() {
    std::shared_lock lock(mutex_);
    return map_.size();
  }

  void Clear() {
    std::unique_lock lock(mutex_);
    map_.clear();
    order_.clear();
  }

 private:
  static std::string KeyOf(const std::string& pattern, uint32_t options) {
    std::string key(reinterpret_cast<const char*>(&options), sizeof options);
    key += pattern;
    return key;
  }

  std::shared_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const CompiledRegex>> map_;
  std::deque<std::string> order_;  // keys, oldest first
};

Cache& TheCache() {
  static Cache* cache = new Cache();  // never destroyed: patterns may be used during static teardown
  return *cache;
}

}  // namespace

CompiledRegex::CompiledRegex(pcre2_real_code_8* code_in, uint32_t capture_count_in, bool jit_in)
    : code(code_in), capture_count(capture_count_in), jit(jit_in) {}

CompiledRegex::~CompiledRegex() { pcre2_code_free(code); }

std::shared_ptr<const CompiledRegex> CompiledRegexFor(const std::string& pattern, uint32_t options) {
  return TheCache().Get(pattern, options);
}

std::size_t RegexCacheSize() { return TheCache().Size(); }

void ClearRegexCache() { TheCache().Clear(); }

}  // namespace vrel
