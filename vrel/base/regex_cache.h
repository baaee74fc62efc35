// Process-wide cache of compiled PCRE2 patterns.
//
// A pattern is compiled once per process, with JIT where the platform allows it (falling back to the
// interpreter when JIT compilation fails), and is then shared read-only by every thread. Match data,
// match contexts and JIT stacks are not part of it: they stay per thread with the matcher. The cache
// holds at most kRegexCacheCapacity patterns and forgets the oldest first; a pattern still in use lives
// on through its shared_ptr. All functions are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct pcre2_real_code_8;

namespace vrel {

// One compiled pattern. Immutable once built, so it may be matched from many threads at once.
struct CompiledRegex {
  CompiledRegex(pcre2_real_code_8* code, uint32_t capture_count, bool jit);
  ~CompiledRegex();
  CompiledRegex(const CompiledRegex&) = delete;
  CompiledRegex& operator=(const CompiledRegex&) = delete;

  pcre2_real_code_8* const code;
  const uint32_t capture_count;  // capturing groups, not counting the whole match
  const bool jit;                // JIT code is available for this pattern
};

inline constexpr std::size_t kRegexCacheCapacity = 512;

// The compiled form of `pattern` (PCRE2 syntax, UTF-8) with the PCRE2 compile `options`, line feed as
// the only newline and unknown escapes taken literally. Compiles on first use and caches the result
// under (pattern, options). Throws ScriptError(err::kSyntax, PCRE2's message) when PCRE2 rejects the
// pattern; failures are not cached.
std::shared_ptr<const CompiledRegex> CompiledRegexFor(const std::string& pattern, uint32_t options);

// Number of patterns held now, and emptying the cache (for tests and benchmarks).
std::size_t RegexCacheSize();
void ClearRegexCache();

}  // namespace vrel
