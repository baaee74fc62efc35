// JScript's conditional compilation, on the program text.
#include "vrel/automation/jscript_conditional.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "vrel/automation/script_failure.h"

namespace vrel {
namespace {

int Lines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The text with each run of blanks made one space and none at the ends of lines, so that a case
// shows what is kept rather than how many blanks stand for what is not.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
    if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(JscriptConditionalTest, ProgramsWithoutItKeepTheirComments) {
  const char* kCases[] = {
      "/*@author tom */ var a = 1; //@param x\n/* @if (x) */",
      "var s = '@cc_on'; var t = \"/*@if (1) x @end @*/\";",
  };
  for (const char* code : kCases) EXPECT_EQ(ApplyConditionalCompilation(code), code);
}

TEST(JscriptConditionalTest, DirectivesKeepTheBranchesThatHold) {
  const std::pair<const char*, const char*> kCases[] = {
      // The reference's own forms: the code in special comments, the other engines' code after it.
      {"/*@cc_on @*/\n/*@if (@_jscript_version >= 5)\na = 1;\n@else @*/\na = 2;\n/*@end @*/", "\n\na = 1;\n\n\n"},
      {"/*@if (@_jscript) a = 1; @else @*/ a = 2; /*@end @*/", "a = 1;"},
      {"/*@cc_on\n  v = @_jscript_version + @_jscript_build;\n  @if (@_win16) a = 16;\n  @elif (@_win32) a = 32;\n"
       "  @else a = 0;\n  @end\n@*/",
       "\nv = 5.8 + 16385 ;\n\na = 32;\n\n\n"},
      {"//@cc_on\n//@ x = [@_x86, @_mac, @_jscript];", "\nx = [ true , NaN , true ];"},
      // Variables, nesting, and branches that are never read.
      {"@set @v = (@_jscript_version * 10)\n@set @neg = -1\n@set @off = !@_jscript\nx = [@v, @neg, @off];",
       "\n\n\nx = [ 58 , -1 , false ];"},
      {"@if (@_win32) @if (@nothing != @nothing) a = 'nan'; @else a = 'set'; @end @else @if (bad) @end @end",
       "a = 'nan';"},
      {"@if (false) @set @x = 1 @end\n@if (@x == @x) a = 1; @else a = 2; @end", "\na = 2;"},
      {"@if ((1 << 3 | 1) == 9 && !(2 > 3) && 7 % 4 === 3 && -1 >>> 28 == 15 && (0 || 4) == 4 && true !== 1)"
       " a = 1; @end",
       "a = 1;"},
      {"@cc_on\ns = '@_jscript'; /* @_jscript */ x = /a@_jscript/.test(s) && @_jscript;",
       "\ns = '@_jscript'; /* @_jscript */ x = /a@_jscript/.test(s) && true ;"},
  };
  for (const auto& [code, expected] : kCases) {
    std::string out = ApplyConditionalCompilation(code);
    EXPECT_EQ(Squeezed(out), expected) << code;
    EXPECT_EQ(Lines(out), Lines(code)) << code;
  }
}

TEST(JscriptConditionalTest, MalformedDirectivesAreSyntaxErrorsWhereTheyStand) {
  const std::tuple<const char*, int, const char*, int> kCases[] = {
      {"a = 1;\n/*@if (@_jscript)\n a = 2; @*/", 1029, "Expected '@end'", 2},
      {"@cc_on\n\n@end", 1002, "Syntax error", 3},
      {"@if (1) @else @else @end", 1002, "Syntax error", 1},
      {"@cc_on @if @_jscript a = 1; @end", 1005, "Expected '('", 1},
      {"@if (1\n a = 1;", 1006, "Expected ')'", 1},
      {"@set x = 1", 1032, "Expected '@'", 1},
      {"@set @x 1", 1011, "Expected '='", 1},
      {"\n@set @x = x", 1031, "Expected constant", 2},
      {"@if (1 2) @end", 1002, "Syntax error", 1},
  };
  // Nesting deep enough to take the stack is refused, not followed.
  const std::string deep = "@if (" + std::string(100000, '(') + "1" + std::string(100000, ')') + ") @end";
  const std::string negated = "\n@if (" + std::string(100000, '!') + "1) @end";
  std::vector<std::tuple<std::string, int, const char*, int>> cases(std::begin(kCases), std::end(kCases));
  cases.emplace_back(deep, 28, "Out of stack space", 1);
  cases.emplace_back(negated, 28, "Out of stack space", 2);
  for (const auto& [code, number, description, line] : cases) {
    SCOPED_TRACE(code.substr(0, 40));
    try {
      ApplyConditionalCompilation(code);
      ADD_FAILURE();
    } catch (const LocatedScriptError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.description(), description);
      EXPECT_EQ(e.line(), line);
    }
  }
}

}  // namespace
}  // namespace vrel
