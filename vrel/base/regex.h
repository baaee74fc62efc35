// The regular-expression object behind `Reg`, in the classic script dialect.
//
// RegExp offers Pattern, Global and IgnoreCase with Test, Execute and Replace, as the classic object
// does. The dialect: greedy and lazy quantifiers and counts in braces, groups numbered from 1 and
// backreferences \1..\9, lookahead (?= and (?!, non-capturing (?:, classes with \d \w \s (ASCII only),
// "\uHHHH" and "\xHH"; "." matches anything but a line feed; "^" and "$" anchor at the ends of the whole
// text; a backslash before an ordinary character stands for that character; "{" and "}" that form no
// count are ordinary. The mapping onto PCRE2 is documented in regex.cpp.
//
// Texts are UTF-8. FirstIndex and Length count code points. A bad pattern raises
// ScriptError(err::kSyntax, message) on first use (setting Pattern never fails); a match that
// backtracks without end raises ScriptError(kRegexOutOfStack). A RegExp is not shared between
// threads; compiled patterns are (see regex_cache.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrel {

struct CompiledRegex;

// Raised when a match exceeds the backtracking limits: the classic "Out of stack space".
inline constexpr int kRegexOutOfStack = 28;

struct RegMatch {
  std::string Value;  // the whole matched text
  int FirstIndex = 0;  // code points before the match, from 0
  int Length = 0;      // code points in the match
  std::vector<std::optional<std::string>> SubMatches;  // groups 1..n; nullopt: took no part
};

class RegExp {
 public:
  RegExp();  // Global and IgnoreCase off, Pattern ""

  void Pattern(std::string p);
  const std::string& Pattern() const { return pattern_; }
  void Global(bool on) { global_ = on; }
  bool Global() const { return global_; }
  void IgnoreCase(bool on);
  bool IgnoreCase() const { return ignore_case_; }

  // True when the pattern matches anywhere in `subject`.
  bool Test(std::string_view subject);
  // Matches left to right without overlap: all of them when Global, else at most the first.
  std::vector<RegMatch> Execute(std::string_view subject);
  // `subject` with every match (Global) or the first replaced by `replacement`, in which "$1".."$9"
  // stand for a group's text and everything else is literal.
  std::string Replace(std::string_view subject, std::string_view replacement);

 private:
  const CompiledRegex& Compiled(bool valid_utf8);

  std::string pattern_;
  bool global_ = false;
  bool ignore_case_ = false;
  std::shared_ptr<const CompiledRegex> compiled_;          // for valid UTF-8 subjects
  std::shared_ptr<const CompiledRegex> compiled_invalid_;  // for subjects with invalid UTF-8
};

// Whether matches use JIT code (on by default where the platform has it). For benchmarks.
void SetRegexJit(bool on);

}  // namespace vrel
