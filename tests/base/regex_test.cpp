// The dialect of RegExp, rule by rule, and the engine around it: global loop, replacement texts,
// code-point indexes, invalid UTF-8, errors, limits, the shared cache.
#include "vrel/base/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/regex_cache.h"

namespace vrel {
namespace {

using Subs = std::vector<std::optional<std::string>>;

RegExp Make(std::string pattern, bool global = true, bool ignore_case = false) {
  RegExp re;
  re.Pattern(std::move(pattern));
  re.Global(global);
  re.IgnoreCase(ignore_case);
  return re;
}

std::vector<std::string> Values(const std::string& pattern, std::string_view subject, bool ignore_case = false) {
  RegExp re = Make(pattern, true, ignore_case);
  std::vector<std::string> out;
  for (const RegMatch& m : re.Execute(subject)) out.push_back(m.Value);
  return out;
}

// Every case runs with JIT and with the interpreter: they must agree.
class RegexTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetRegexJit(GetParam()); }
  void TearDown() override { SetRegexJit(true); }
};

INSTANTIATE_TEST_SUITE_P(JitAndInterpreter, RegexTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Jit" : "Interpreter"; });

struct Case {
  const char* pattern;
  std::string subject;
  std::vector<std::string> expected;  // the values of all matches, Global on
};

void RunCases(const std::vector<Case>& cases, bool ignore_case = false) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern);
    EXPECT_EQ(Values(c.pattern, c.subject, ignore_case), c.expected);
  }
}

TEST_P(RegexTest, DotExcludesOnlyLineFeed) {
  RunCases({
      {"a.c", "a\rc a\nc a\tc", {"a\rc", "a\tc"}},
      {".+", "中文\n字", {"中文", "字"}},
  });
}

TEST_P(RegexTest, AnchorsAtTheEndsOfTheWholeText) {
  RunCases({
      {"^b", "a\nb", {}},
      {"a$", "a\n", {}},  // not before a final line feed
      {"a$", "ba\na", {"a"}},
      {"^.", "ab\ncd", {"a"}},
  });
}

TEST_P(RegexTest, UnicodeAndHexEscapes) {
  RunCases({
      {"\\u0041\\x42", "ABC", {"AB"}},
      {"\\u4e2d+", "中中文", {"中中"}},
      {"[\\u4e00-\\u9fa5]+", "ab中文cd", {"中文"}},
      {"\\x4", "x4", {"x4"}},    // "\x" without two hex digits is "x"
      {"\\u12g", "u12g", {"u12g"}},  // "\u" without four hex digits is "u"
      {"\\u00e9", "é", {"é"}},
      {"\\ud83d\\ude00", "a😀b", {"😀"}},  // a surrogate pair is one character
      {"[\\ud83d\\ude00-\\ud83d\\ude4f]", "😀🙏👍", {"😀", "🙏"}},
      // A lone surrogate cannot occur in UTF-8 text: it matches nothing, or is dropped from a class.
      {"a\\ud800?b", "ab", {"ab"}},
      {"\\ud800", "\xed\xa0\x80 a", {}},
      {"[a\\udc00]", "ab", {"a"}},
      {"[^\\ud800]", "\n", {"\n"}},
      {"[\\u0000-\\uffff]", "中😀", {"中"}},
  });
}

TEST_P(RegexTest, BackreferencesFollowIgnoreCase) {
  EXPECT_EQ(Values("(a)\\1", "aA aa"), (std::vector<std::string>{"aa"}));
  EXPECT_EQ(Values("(a)\\1", "aA aa", true), (std::vector<std::string>{"aA", "aa"}));
  EXPECT_EQ(Values("(é)\\1", "éÉ", true), (std::vector<std::string>{"éÉ"}));
  // A group that took no part matches the empty text.
  EXPECT_EQ(Values("(?:(x)|y)\\1z", "yz"), (std::vector<std::string>{"yz"}));
  EXPECT_EQ(Values("(?:(x)|y)\\1+z", "yz"), (std::vector<std::string>{"yz"}));
}

TEST_P(RegexTest, DigitsAfterBackslash) {
  RunCases({
      {"(a)\\12", "aa2 aa", {"aa2"}},         // \1 then "2": only one group before it
      {"\\1(a)", "\x01" "a aa", {"\x01" "a"}},  // no group before: octal
      {"\\101", "A", {"A"}},
      {"\\0", std::string("x\0y", 3), {std::string(1, '\0')}},
      {"\\012", "a\nb", {"\n"}},
      {"\\400", " 0", {" 0"}},  // octal stops at \377
      {"\\8\\9", "89", {"89"}},
      {"[\\1]", "\x01" "1", {"\x01"}},  // no backreferences in a class
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", "abcdefghijj", {"abcdefghijj"}},
  });
}

TEST_P(RegexTest, BracesThatFormNoCountAreLiteral) {
  RunCases({
      {"a{", "xa{y", {"a{"}},
      {"{x}", "a{x}", {"{x}"}},
      {"a{,3}", "aaa a{,3}", {"a{,3}"}},
      {"a{ 2}", "a{ 2}", {"a{ 2}"}},
      {"}", "}}", {"}", "}"}},
      {"a{2}", "aaa", {"aa"}},
      {"a{2,}", "aaaa", {"aaaa"}},
      {"a{1,2}?", "aa", {"a", "a"}},
      {"{file:(.+?)}", "x{file:a.html}y", {"{file:a.html}"}},
  });
}

TEST_P(RegexTest, ClassRules) {
  RunCases({
      {"[a|b]", "|", {"|"}},
      {"[\\w-.]+", "a-b.c!", {"a-b.c"}},   // hyphen beside a class escape is literal
      {"[.-\\w]+", "-x.", {"-x."}},
      {"[\\d-\\s]+", "1- 2", {"1- 2"}},
      {"[a-]", "-", {"-"}},
      {"[[:alpha:]]", "a] b", {"a]"}},  // no POSIX classes: "[" is literal, the first "]" ends the class
      {"[^]", "\n", {"\n"}},
      {"a[]b", "ab a[]b", {}},
      {"[\\b]", "\b", {"\b"}},
      {"[\\B]", "B", {"B"}},
      {"[\\v]", "\v\n", {"\v"}},
      {"[^abc]", "abcd", {"d"}},
      {"[\\]]", "]", {"]"}},
      {"[\\^]", "^", {"^"}},
  });
}

TEST_P(RegexTest, UnknownEscapesStandForTheCharacter) {
  RunCases({
      {"\\q\\/\\\"", "q/\"", {"q/\""}},
      {"\\v", "\v\n", {"\v"}},  // vertical tab only, not any vertical space
      {"\\cM\\cj", "\r\n", {"\r\n"}},
      {"\\c1", "c1", {"c1"}},
      {"\\中", "中", {"中"}},
  });
  // Escapes that PCRE2 has and the dialect lacks: each is the letter itself.
  for (char letter : std::string("AzZGKRXCNhHVQEeaopPgkiIjJlLmyY")) {
    std::string pattern = std::string("\\") + letter;
    SCOPED_TRACE(pattern);
    EXPECT_EQ(Values(pattern, std::string("- \n\t") + letter + "-"), (std::vector<std::string>{std::string(1, letter)}));
  }
}

TEST_P(RegexTest, GroupsAndLookahead) {
  RegExp re = Make("(?:a)(b)(?=c)", false);
  std::vector<RegMatch> m = re.Execute("abd abc");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Value, "ab");
  EXPECT_EQ(m[0].FirstIndex, 4);
  EXPECT_EQ(m[0].SubMatches, (Subs{"b"}));
  RunCases({
      {"a(?!b)", "ab ac", {"a"}},
      {"(?<=a)b", "ab cb", {"b"}},  // lookbehind: accepted as an extension
      {"a++b", "aab", {"aab"}},     // possessive: accepted as an extension
  });
  EXPECT_EQ(Make("(a)|(b)").Execute("b")[0].SubMatches, (Subs{std::nullopt, "b"}));
  EXPECT_EQ(Make("(a)?b").Execute("b")[0].SubMatches, (Subs{std::nullopt}));
}

TEST_P(RegexTest, QuantifiersGreedyAndLazy) {
  RunCases({
      {"<.+>", "<a><b>", {"<a><b>"}},
      {"<.+?>", "<a><b>", {"<a>", "<b>"}},
      {"a*?b", "aab", {"aab"}},
      {"x?y", "xyy", {"xy", "y"}},
  });
}

TEST_P(RegexTest, GlobalLoopAdvancesOneCharacterAfterAnEmptyMatch) {
  RegExp re = Make("a*");
  std::vector<RegMatch> m = re.Execute("baaac");
  ASSERT_EQ(m.size(), 4u);
  std::vector<int> index, length;
  for (const RegMatch& x : m) {
    index.push_back(x.FirstIndex);
    length.push_back(x.Length);
  }
  EXPECT_EQ(index, (std::vector<int>{0, 1, 4, 5}));
  EXPECT_EQ(length, (std::vector<int>{0, 3, 0, 0}));
  EXPECT_EQ(re.Replace("baaa", "-"), "-b--");
  // The step is one code point, never part of a UTF-8 sequence.
  EXPECT_EQ(Make("").Replace("中😀", "|"), "|中|😀|");
  EXPECT_EQ(Make("(?:)|b").Replace("ab", "-"), "-a-b-");
}

TEST_P(RegexTest, NonGlobalFindsOnlyTheFirst) {
  RegExp re = Make("o", false);
  EXPECT_EQ(re.Execute("foo").size(), 1u);
  EXPECT_EQ(re.Replace("foo", "0"), "f0o");
  re.Global(true);
  EXPECT_EQ(re.Replace("foo", "0"), "f00");
  EXPECT_TRUE(re.Test("xo"));
  EXPECT_FALSE(re.Test("x"));
}

TEST_P(RegexTest, ReplacementTexts) {
  struct R {
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"(a)(b)", "[$2$1]", "x[ba]y"},
      {"(a)(b)", "$0|$&|$$|$`|$'", "x$0|$&|$$|$`|$'y"},  // only $1..$9 are special
      {"(a)(b)", "$10", "xa0y"},                          // group 1 and "0"
      {"(a)(b)", "$3$", "x$3$y"},                         // no such group: literal
      {"(a)(b)(z)?", "<$3>", "x<>y"},                     // a group that took no part: ""
      {"ab", "", "xy"},
      {"(a)(b)(c)?(d)?(e)?(f)?(g)?(h)?(i)?", "$9$1$2", "xaby"},
  };
  for (const R& c : cases) {
    SCOPED_TRACE(c.pattern + std::string(" / ") + c.replacement);
    EXPECT_EQ(Make(c.pattern).Replace("xaby", c.replacement), c.expected);
  }
}

TEST_P(RegexTest, IndexesCountCodePoints) {
  std::vector<RegMatch> m = Make("文+|b").Execute("中文文😀b");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].FirstIndex, 1);
  EXPECT_EQ(m[0].Length, 2);
  EXPECT_EQ(m[1].FirstIndex, 4);
  EXPECT_EQ(m[1].Length, 1);
}

TEST_P(RegexTest, CaseFoldingIsUnicodeButClassesStayAscii) {
  RunCases({{"é", "É", {"É"}}, {"[a-z]+", "AbC", {"AbC"}}, {"ω", "Ω", {"Ω"}}}, true);
  RunCases({
      {"\\s", "a\xe3\x80\x80" "b\xc2\xa0" "c d", {" "}},  // not U+3000 nor U+00A0
      {"\\w+", "中a文_1", {"a", "_1"}},
      {"\\d", "３3", {"3"}},  // not the full-width digit
      {"\\b.", "中a", {"a"}},
  });
}

TEST_P(RegexTest, InvalidUtf8InTheSubjectIsABarrier) {
  const std::string bad = "a\xff" "b\xed\xa0\x80" "b";
  std::vector<RegMatch> m = Make("b").Execute(bad);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].FirstIndex, 2);  // each invalid byte counts as one character
  EXPECT_EQ(m[1].FirstIndex, 6);
  EXPECT_EQ(Make("b").Replace(bad, "c"), "a\xff" "c\xed\xa0\x80" "c");  // other bytes kept as they were
  EXPECT_EQ(Values("[\\s\\S]+", bad), (std::vector<std::string>{"a", "b", "b"}));
  EXPECT_EQ(Make("").Replace("\xff\xfe", "|"), "|\xff|\xfe|");
  EXPECT_TRUE(Make("a").Test(bad));
  EXPECT_FALSE(Make("a.b").Test(bad));
  std::vector<RegMatch> end = Make("$").Execute("a\xff");  // the end after an invalid byte is found
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].FirstIndex, 2);
}

TEST_P(RegexTest, BadPatternRaisesSyntaxErrorOnFirstUse) {
  struct E {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"(", "missing closing parenthesis"},
      {"[abc", "missing terminating ] for character class"},
      {"a\\", "\\ at end of pattern"},
      {"*a", "quantifier does not follow a repeatable item"},
      {"x{3,2}", "numbers out of order in {} quantifier"},
      {"[z-a]", "range out of order in character class"},
      {"(?<n>a)", "unrecognized character after (?"},  // no named groups
      {"(?i)a", "unrecognized character after (?"},    // no inline options
      {"(*UCP)\\w", "quantifier does not follow a repeatable item"},
      {"a\xff", "invalid UTF-8 in pattern"},
  };
  for (const E& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegExp re;
    re.Pattern(c.pattern);  // never fails
    for (int use = 0; use < 3; ++use) {
      try {
        if (use == 0) re.Test("a");
        if (use == 1) re.Execute("a");
        if (use == 2) re.Replace("a", "b");
        ADD_FAILURE() << "no error on use " << use;
      } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), err::kSyntax);
        EXPECT_EQ(e.description(), c.message);
      }
    }
  }
}

TEST_P(RegexTest, RunawayBacktrackingRaisesInsteadOfHanging) {
  for (const char* pattern : {"^(a+)+$", "(a|aa)+$", "^(\\w+\\s?)*$"}) {
    SCOPED_TRACE(pattern);
    RegExp re = Make(pattern);
    try {
      re.Test(std::string(40, 'a') + "!");
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), kRegexOutOfStack);
    }
  }
  // A long but linear match is not stopped.
  EXPECT_TRUE(Make("^(?:<a>|[^<])*$").Test(std::string(200000, 'x')));
  EXPECT_TRUE(Make("<s>([\\s\\S]*?)</s>").Test("<s>" + std::string(2000000, 'x') + "</s>"));
}

TEST_P(RegexTest, SettingsCanChangeBetweenUses) {
  RegExp re;
  EXPECT_EQ(re.Pattern(), "");
  EXPECT_FALSE(re.Global());
  EXPECT_FALSE(re.IgnoreCase());
  EXPECT_TRUE(re.Test("anything"));  // the empty pattern matches everywhere
  re.Pattern("abc");
  EXPECT_FALSE(re.Test("ABC"));
  re.IgnoreCase(true);
  EXPECT_TRUE(re.Test("ABC"));
  re.Pattern("x");
  EXPECT_TRUE(re.Test("X"));
  re.Pattern("(");
  EXPECT_THROW(re.Test("("), ScriptError);
  re.Pattern("\\(");
  EXPECT_TRUE(re.Test("("));
}

TEST(RegexCacheTest, SharesCompiledPatternsAndStaysBounded) {
  ClearRegexCache();
  Make("cached-once").Test("x");
  Make("cached-once").Test("x");
  EXPECT_EQ(RegexCacheSize(), 1u);
  Make("cached-once", true, true).Test("x");  // caseless is another entry
  EXPECT_EQ(RegexCacheSize(), 2u);
  for (std::size_t i = 0; i < kRegexCacheCapacity + 50; ++i) Make("p" + std::to_string(i)).Test("p1");
  EXPECT_EQ(RegexCacheSize(), kRegexCacheCapacity);
  // A RegExp keeps its compiled pattern alive after the cache dropped it.
  RegExp held = Make("held");
  EXPECT_TRUE(held.Test("held"));
  ClearRegexCache();
  EXPECT_TRUE(held.Test("held"));
}

TEST(RegexCacheTest, ThreadsMatchTheSamePatternsAtOnce) {
  ClearRegexCache();
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        RegExp re = Make("(\\w+)@(\\w+)\\.com|k" + std::to_string(i % 40), true, i % 2 == 0);
        std::vector<RegMatch> m = re.Execute("mail Ann@Example.com and bob@site.com");
        if (m.size() != 2 || m[1].SubMatches[1] != "site") ++failures[t];
        if (re.Replace("x@y.com", "$2") != "y") ++failures[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace vrel
