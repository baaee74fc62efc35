/*
 * Checks the string functions against tables of literal inputs and results, where positions and
 * lengths count characters (code points) from 1, not bytes. The table tests loop over their rows
 * and go on after a mismatch, so one bad row does not hide the others. Rejected arguments go
 * through one shared helper. Rows with stray bytes fix a common rule: a byte that belongs to no
 * valid character counts as one character and is kept as it is.
 */
#include "vrel/base/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vrel/base/error.h"

namespace vrel {
namespace {

// Passes only if the call throws a ScriptError numbered err::kInvalidCall. ADD_FAILURE does not
// leave the function, so after a missing error the caller still goes on to its next check.
// Exceptions of other types are not caught here.
void ExpectInvalidCall(const std::function<void()>& call, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << ": no error raised";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), err::kInvalidCall) << what;
  }
}

// With three bytes per character, byte and character positions differ from the second character
// on, so counting bytes would give wrong results below.
const std::string kNation = "中华人民共和国";  // 7 characters, 21 bytes

TEST(TextTest, LenCountsCodePoints) {
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("abc"), 3);
  EXPECT_EQ(Len("中文abc"), 5);
  EXPECT_EQ(Len("\U0001F600"), 1);
  EXPECT_EQ(Len("a\xFF\xE4\xB8"), 4);  // invalid bytes count one each
}

TEST(TextTest, MidLeftRight) {
  struct Case {
    std::string s;
    std::int64_t start;
    std::optional<std::int64_t> length;
    std::string expected;
  };
  // Start 8 in the seven-character string is just past the end and gives empty text, as 100 does.
  // A length past the end is cut: start 7 with length 5 gives one character.
  const std::vector<Case> mids = {
      {kNation, 3, 2, "人民"},        {kNation, 3, std::nullopt, "人民共和国"},
      {kNation, 7, 5, "国"},          {kNation, 8, 1, ""},
      {kNation, 100, std::nullopt, ""}, {kNation, 1, 0, ""},
      {"ab中文cd", 2, 3, "b中文"},    {"", 1, std::nullopt, ""},
      {"a\xFF" "b", 2, 1, "\xFF"},
  };
  for (const Case& c : mids) {
    const std::string got = c.length ? Mid(c.s, c.start, *c.length) : Mid(c.s, c.start);
    EXPECT_EQ(got, c.expected) << c.s << " " << c.start;
  }
  EXPECT_EQ(Left(kNation, 2), "中华");
  EXPECT_EQ(Left(kNation, 0), "");
  EXPECT_EQ(Left(kNation, 100), kNation);
  EXPECT_EQ(Right(kNation, 3), "共和国");
  EXPECT_EQ(Right(kNation, 0), "");
  EXPECT_EQ(Right(kNation, 7), kNation);
  EXPECT_EQ(Right("ab中", 2), "b中");

  ExpectInvalidCall([] { Mid(kNation, 0); }, "Mid start 0");
  ExpectInvalidCall([] { Mid(kNation, -1, 2); }, "Mid start -1");
  ExpectInvalidCall([] { Mid(kNation, 1, -1); }, "Mid length -1");
  ExpectInvalidCall([] { Left(kNation, -1); }, "Left -1");
  ExpectInvalidCall([] { Right(kNation, -1); }, "Right -1");
}

TEST(TextTest, InStr) {
  struct Case {
    // Where the search begins; the result still counts from the beginning of s. Row two starts at
    // 4, past the match at 3, and finds the appended copy at 8.
    std::int64_t start;
    std::string s, find;
    bool text;
    std::int64_t expected;
  };
  // In the last two rows 中 ends with the same two bytes as the text sought, but they are part of a
  // whole character and do not match. Starting at 2 leaves only one of the leading stray bytes, so
  // the next match is at 4.
  const std::vector<Case> cases = {
      {1, kNation, "人民", false, 3},
      {4, kNation + "人民", "人民", false, 8},
      {1, "中华", "美", false, 0},
      {1, "abc", "", false, 1},
      {3, "abc", "", false, 3},
      {4, "abc", "", false, 0},  // start beyond the end
      {5, "abc", "a", false, 0},
      {1, "", "", false, 0},
      {1, "", "a", false, 0},
      {1, "Hello World", "WORLD", false, 0},
      {1, "Hello World", "WORLD", true, 7},
      {1, "中文ΑΒΓ abc", "βγ", true, 4},
      {1, "Ｈｅｌｌｏ", "ｌＬ", true, 3},
      {1, "привет МИР", "Мир", true, 8},
      {1, "aK", "k", true, 2},
      {1, "a\u212A", "k", true, 2},  // the Kelvin sign folds to k
      // Bytes that are not UTF-8 count one each, and a match never splits a character.
      {1, "a\xE4\xB8中", "中", false, 4},
      {1, "中", "\xB8\xAD", false, 0},
      {1, "\xE4\xB8\xAD", "\xE4", false, 0},
      {1, "\xE4x", "\xE4", false, 1},
      {1, "\xB8\xAD中\xB8\xAD", "\xB8\xAD", false, 1},
      {2, "\xB8\xAD中\xB8\xAD", "\xB8\xAD", false, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InStr(c.start, c.s, c.find, c.text), c.expected)
        << c.start << " [" << c.s << "] [" << c.find << "] " << c.text;
  }
  EXPECT_EQ(InStr(kNation, "共和"), 5);
  const std::int64_t zero = 0;  // a literal 0 would also convert to a null string_view
  ExpectInvalidCall([&] { InStr(zero, "abc", "a"); }, "InStr start 0");
}

TEST(TextTest, InStrRev) {
  struct Case {
    std::string s, find;
    // The last position that a match may cover, not where it may begin; -1 stands for the end of
    // s. In "xAbxab" the match at 5 ends at 6, so a start of 4 rejects it and gives 2.
    std::int64_t start;
    bool text;
    std::int64_t expected;
  };
  // A start greater than the length finds nothing, as with "abc" and 4. An empty find returns the
  // start position itself, or the length for -1.
  const std::vector<Case> cases = {
      {"人民中华人民", "人民", -1, false, 5},
      {"人民中华人民", "人民", 5, false, 1},  // the last one would end after position 5
      {"人民中华人民", "人民", 6, false, 5},
      {"abc", "", -1, false, 3},
      {"abc", "", 2, false, 2},
      {"abc", "a", 4, false, 0},
      {"", "a", -1, false, 0},
      {"aaa", "aa", -1, false, 2},
      {"中华", "美", -1, false, 0},
      {"ABCabc", "B", -1, true, 5},
      {"xAbxab", "AB", -1, true, 5},
      {"xAbxab", "AB", 4, true, 2},
      {"ΣΑσα", "σα", -1, true, 3},
      {"ΣΑσα", "σα", 3, true, 1},
      {"中\xFF中", "中", -1, false, 3},
      {"\xE4\xB8\xAD\xB8\xAD", "\xB8\xAD", -1, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InStrRev(c.s, c.find, c.start, c.text), c.expected)
        << "[" << c.s << "] [" << c.find << "] " << c.start << " " << c.text;
  }
  ExpectInvalidCall([] { InStrRev("abc", "a", 0); }, "InStrRev start 0");
  ExpectInvalidCall([] { InStrRev("abc", "a", -2); }, "InStrRev start -2");
}

TEST(TextTest, Replace) {
  struct Case {
    std::string s, find, with;
    // A count of -1 replaces all matches. A count of 0 replaces none but still drops the text
    // before start: "abc" from 2 gives "bc".
    std::int64_t start, count;
    bool text;
    std::string expected;
  };
  // In the row with İ, a two-byte letter matches the one-byte "i", so a match found in folded text
  // has to be cut out of s by its own byte range.
  const std::vector<Case> cases = {
      {kNation, "人民", "RM", 1, -1, false, "中华RM共和国"},
      {"a,b,c", ",", ";;", 1, -1, false, "a;;b;;c"},
      {"aaa", "aa", "b", 1, -1, false, "ba"},  // left to right, no overlap
      {"a-b-c", "-", "", 1, -1, false, "abc"},
      // A start beyond 1 leaves out the characters before it, as the classic function does.
      {"中华人民中华", "中华", "X", 3, -1, false, "人民X"},
      {"中华人民中华", "中华", "X", 1, 1, false, "X人民中华"},
      {"abc", "b", "x", 1, 0, false, "abc"},
      {"abc", "b", "x", 2, 0, false, "bc"},
      {"abc", "a", "x", 4, -1, false, ""},
      {"中华", "", "x", 1, -1, false, "中华"},
      {"中华", "", "x", 2, -1, false, "中华"},  // an empty find gives s unchanged
      {"Hello hello", "hello", "hi", 1, -1, false, "Hello hi"},
      {"Hello HELLO hello", "hello", "hi", 1, -1, true, "hi hi hi"},
      {"ＡＢＣａｂｃ", "ｂ", "-", 1, -1, true, "Ａ-Ｃａ-ｃ"},
      {"İstanbul İzmir", "i", "I", 1, -1, true, "Istanbul IzmIr"},  // folding changes byte length
      {"中\xFF中", "\xFF", "?", 1, -1, false, "中?中"},
      // ASCII found beside multi-byte and stray bytes, all or a count of them.
      {"中a\xE4" "a\xE4\xB8" "a", "a", "bc", 1, -1, false, "中bc\xE4" "bc\xE4\xB8" "bc"},
      {"rs[0]中rs[0]rs[0]", "rs[0]", "7", 1, 2, false, "7中7rs[0]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replace(c.s, c.find, c.with, c.start, c.count, c.text), c.expected)
        << "[" << c.s << "] [" << c.find << "] " << c.start << " " << c.count;
  }
  ExpectInvalidCall([] { Replace("abc", "a", "b", 0); }, "Replace start 0");
  ExpectInvalidCall([] { Replace("abc", "a", "b", 1, -2); }, "Replace count -2");
}

TEST(TextTest, SplitAndJoin) {
  using Parts = std::vector<std::string>;
  struct Case {
    std::string s, delimiter;
    // The largest number of parts; the last one takes the rest uncut, so "a,b,c" with 2 gives "a"
    // and "b,c". Zero gives no parts, and -1 sets no limit.
    std::int64_t limit;
    bool text;
    Parts expected;
  };
  // Neighbouring delimiters and those at either end yield empty parts, but an empty s yields no
  // parts at all, not one empty part. An empty delimiter returns s whole.
  const std::vector<Case> cases = {
      {"中,华,人", ",", -1, false, {"中", "华", "人"}},
      {"a b  c", " ", -1, false, {"a", "b", "", "c"}},
      {",a,", ",", -1, false, {"", "a", ""}},
      {"", ",", -1, false, {}},
      {"abc", "", -1, false, {"abc"}},
      {"a,b,c", ",", 2, false, {"a", "b,c"}},
      {"a,b,c", ",", 1, false, {"a,b,c"}},
      {"a,b,c", ",", 0, false, {}},
      {"a,b,c", ";", -1, false, {"a,b,c"}},
      {"a<ELSE>b<else>c", "<else>", -1, false, {"a<ELSE>b", "c"}},
      {"a<ELSE>b<else>c", "<else>", -1, true, {"a", "b", "c"}},
      {"中AND华and人", "and", -1, true, {"中", "华", "人"}},
      {"一、二、三", "、", -1, false, {"一", "二", "三"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.s, c.delimiter, c.limit, c.text), c.expected)
        << "[" << c.s << "] [" << c.delimiter << "] " << c.limit;
  }
  EXPECT_EQ(Split("a b"), (Parts{"a", "b"}));
  ExpectInvalidCall([] { Split("a", ",", -2); }, "Split limit -2");

  EXPECT_EQ(Join(Parts{"a", "中", "b"}, "、"), "a、中、b");
  EXPECT_EQ(Join(Parts{"a", "b"}), "a b");
  EXPECT_EQ(Join(Parts{}), "");
  // Empty parts must survive for Join to rebuild the text: the two neighbouring semicolons come
  // back.
  EXPECT_EQ(Join(Split("x;y;;z", ";"), ";"), "x;y;;z");
}

TEST(TextTest, CaseMappingBeyondAscii) {
  struct Case {
    std::string upper, lower;
  };
  const std::vector<Case> cases = {
      {"ABC ABC", "abc abc"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"ΑΒΓΔ", "αβγδ"},
      {"ПРИВЕТ", "привет"},
      {"ＡＢＣ", "ａｂｃ"},
      {"中文123", "中文123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LCase(c.upper), c.lower);
    EXPECT_EQ(UCase(c.lower), c.upper);
  }
  EXPECT_EQ(LCase("A\xFF" "B"), "a\xFF" "b");  // invalid bytes are kept
  EXPECT_EQ(UCase("straße"), "STRAßE");        // simple mappings only: one character each
}

TEST(TextTest, TrimRemovesSpacesOnly) {
  EXPECT_EQ(Trim("  中 文  "), "中 文");
  EXPECT_EQ(LTrim("  中 文  "), "中 文  ");
  EXPECT_EQ(RTrim("  中 文  "), "  中 文");
  // The tab and the line feed stay, and they also stop the trimming before it reaches the spaces
  // between them.
  EXPECT_EQ(Trim("\t a \n"), "\t a \n");
  EXPECT_EQ(Trim("\u3000a\u3000"), "\u3000a\u3000");  // the ideographic space stays
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(LTrim("   "), "");
  EXPECT_EQ(RTrim(""), "");
}

TEST(TextTest, StrComp) {
  struct Case {
    std::string a, b;
    bool text;
    int expected;
  };
  // Exact comparison puts "ABC" before "abc" because A is 0x41 and a is 0x61. In text mode \xFF
  // and \xFE must stay distinct; compared as replacement characters they would be equal.
  const std::vector<Case> cases = {
      {"a", "b", false, -1},       {"b", "a", false, 1},          {"abc", "abc", false, 0},
      {"ABC", "abc", false, -1},   {"ABC", "abc", true, 0},       {"中", "中文", false, -1},
      {"ＡＢＣ", "ａｂｃ", true, 0}, {"Ωmega", "ωMEGA", true, 0},  {"abd", "ABC", true, 1},
      {"a\xFF", "a\xFE", true, 1},  {"", "", true, 0},            {"", "a", true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrComp(c.a, c.b, c.text), c.expected) << c.a << " " << c.b << " " << c.text;
  }
}

TEST(TextTest, RepeatReverseAndCodes) {
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(String(3, U'中'), "中中中");
  // Given a text, String repeats its first character only, which is why empty text is an error
  // below.
  EXPECT_EQ(String(2, "ab"), "aa");
  EXPECT_EQ(String(2, "中文"), "中中");
  EXPECT_EQ(String(0, "x"), "");
  ExpectInvalidCall([] { Space(-1); }, "Space -1");
  ExpectInvalidCall([] { String(-1, U'x'); }, "String -1");
  ExpectInvalidCall([] { String(2, ""); }, "String of empty");

  EXPECT_EQ(StrReverse("中文abc"), "cba文中");
  EXPECT_EQ(StrReverse(""), "");
  EXPECT_EQ(StrReverse("a\xFF中"), "中\xFF" "a");

  EXPECT_EQ(AscW("中文"), 0x4E2D);
  EXPECT_EQ(ChrW(0x4E2D), "中");
  // Negative codes down to -32768 are taken as 16-bit values: -1 + 65536 = 0xFFFF. The value
  // -40000 falls outside that range and raises.
  EXPECT_EQ(ChrW(-1), "\uFFFF");
  EXPECT_EQ(ChrW(0x1F600), "\U0001F600");
  ExpectInvalidCall([] { AscW(""); }, "AscW of empty");
  ExpectInvalidCall([] { ChrW(0x110000); }, "ChrW above U+10FFFF");
  ExpectInvalidCall([] { ChrW(-40000); }, "ChrW below -32768");
}

}  // namespace
}  // namespace vrel
