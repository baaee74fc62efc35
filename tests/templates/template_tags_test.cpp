// Parser, GetAttr and ParserIF: the regions they find and the parts they hand back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/lib_page.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using testing::RunLibPage;

// The found regions as text: each tuple's parts joined by "|", tuples by "#"; "Null" or "Empty".
std::string Shape(const Variant& v) {
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "Empty";
  std::string out;
  for (const Variant& tuple : v.Array().Elements()) {
    if (!out.empty()) out += "#";
    std::string parts;
    // The bar is added only once parts has text. An empty middle part still shows as two bars in a
    // row, but an empty first part would lose its bar; in the cases below the first part is the
    // whole region or an attribute name.
    for (const Variant& part : tuple.Array().Elements()) parts += (parts.empty() ? "" : "|") + part.Str();
    out += parts;
  }
  return out;
}

void InPage(const std::function<void(Lib&)>& body, testing::PageEnding ending = testing::RunsToItsEnd()) {
  RunLibPage(PageRequest{}, body, ending);
}

// Each tuple holds the whole block, the text between the tag name and the first closing angle
// bracket, and the body. That bracket counts even inside quotes, so t='a>b' is cut after the a.
TEST(ParserTest, SingleModeFindsEachBlockTag) {
  InPage([](Lib& lib) {
    struct Case {
      const char* code;
      const char* found;
    } cases[] = {
        {"<VRELPAD a='1'>x\ny</Vrelpad>", "<VRELPAD a='1'>x\ny</Vrelpad>| a='1'|x\ny"},
        {"<vrelpadlist>y</vrelpad>", "<vrelpadlist>y</vrelpad>|list|y"},  // no delimiter needed
        {"<vrelpad t='a>b'>c</vrelpad>", "<vrelpad t='a>b'>c</vrelpad>| t='a|b'>c"},
        {"<vrelpad>1</vrelpad> <vrelpad n=2>2</vrelpad>", "<vrelpad>1</vrelpad>||1#<vrelpad n=2>2</vrelpad>| n=2|2"},
        // A nested pair: the first closing tag ends the block, the outer one stays unmatched.
        {"<vrelpad a>1<vrelpad b>2</vrelpad>3</vrelpad>", "<vrelpad a>1<vrelpad b>2</vrelpad>| a|1<vrelpad b>2"},
        {"<vrelpad>open only", "Null"},
        {"plain", "Null"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shape(lib.Parser(c.code)), c.found) << c.code;
    // The pattern of the last call stays readable on Reg. It is in lower case, yet the first case
    // matches upper-case tags, so letter case is ignored.
    EXPECT_EQ(lib.Reg->Pattern(), "<vrelpad([\\s\\S]*?)>([\\s\\S]*?)</vrelpad>");
    try {
      lib.Parser(Variant::Null());
      ADD_FAILURE() << "Null is no text";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kInvalidUseOfNull);
    }
  });
}

// The first part keeps the block as written, while the body carries a rebuilt inner tag: the name
// in lower case, the old attributes, then name="sub". The body is therefore not always a substring
// of the first part.
TEST(ParserTest, DoubleModeRebuildsTheInnerTagWithTheSubMarker) {
  InPage([](Lib& lib) {
    struct Case {
      const char* code;
      const char* found;
    } cases[] = {
        {"<vrelpad n='o'>[sub.title]<VRELPAD n='i'>D</vrelpad>E</vrelpad>",
         "<vrelpad n='o'>[sub.title]<VRELPAD n='i'>D</vrelpad>E</vrelpad>| n='o'|"
         "[sub.title]<vrelpad n='i' name=\"sub\">D</vrelpad>E"},
        // The first candidate starts at the sibling, fails, and its text is not searched again.
        {"<vrelpad>s</vrelpad><vrelpad>[SUB:x]<vrelpad>d</vrelpad></vrelpad>", "Null"},
        {"<vrelpad>a<vrelpad>b</vrelpad></vrelpad>", "Empty"},  // no sub-field mark
    };
    // Null means that no nested pair was matched, Empty that one was matched but holds no
    // sub-field mark.
    for (const Case& c : cases) EXPECT_EQ(Shape(lib.Parser(c.code, true)), c.found) << c.code;
  });
}

// Numeric text comes back as a 32-bit integer, with halves going to the even neighbour: 2.5 gives
// 2 and 3.5 gives 4. The word true gives -1 and False gives 0, while 1,5 stays text.
TEST(GetAttrTest, LookupConvertsNumbersAndFlags) {
  InPage([](Lib& lib) {
    struct Case {
      const char* code;
      const char* name;
      Variant want;
    } cases[] = {
        {"cache='60'", "cache", int32_t{60}},
        {"cache='60'", "CACHE", int32_t{60}},
        {"a=\"true\"", "a", int32_t{-1}},
        {"a='False'", "a", int32_t{0}},
        {"a='2.5'", "a", int32_t{2}},
        {"a='3.5'", "a", int32_t{4}},
        {"a='+7'", "a", int32_t{7}},
        {"a='1,5'", "a", "1,5"},
        {"a='中文'", "a", "中文"},
        {"x='1' y='2'", "y", int32_t{2}},
        {"ab", "a", Variant()},                 // shorter than 3
        {"x='1'", "y", Variant()},              // not there
        {"x='1'\tcache='5'", "cache", Variant()},  // a tab is no separator
        {"cache='5'x", "cache", Variant()},     // no space after the closing quote
        {"cache=|5|", "cache", Variant()},      // bars pass the pattern, not the first test
        {"a='' b='2'", "a", "' b='2"},          // an empty value swallows the next attribute
    };
    for (const Case& c : cases) {
      Variant got = lib.GetAttr(c.code, c.name);
      // Comparing the text alone could not tell the number 60 from the text 60.
      EXPECT_EQ(got.Type(), c.want.Type()) << c.code;
      EXPECT_EQ(got.Text(), c.want.Text()) << c.code;
    }
    try {
      // The digits form a number above 2147483647, so the lookup raises an overflow error instead
      // of handing them back as text.
      lib.GetAttr("n='99999999999'", "n");
      ADD_FAILURE() << "out of the 32-bit range";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kOverflow);
    }
  });
}

// Without a name, GetAttr returns a tuple of name and value for each pair it matches. A hyphen
// cuts a name, so data-id gives id, and a digit right before the equals sign, as in h1, prevents
// the match. The single character x gives Empty, longer text without a pair Null.
TEST(GetAttrTest, ListModeGivesNamesAsWrittenAndRawValues) {
  InPage([](Lib& lib) {
    struct Case {
      const char* code;
      const char* found;
    } cases[] = {
        {"a='1' B=\"x y\" c=|z|", "a|1#B|x y#c|z"},
        {"data-id='5' _k='v'", "id|5#_k|v"},
        {"h1='x'", "Null"},
        {"novalue", "Null"},
        {"x", "Empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shape(lib.GetAttr(c.code)), c.found) << c.code;
  });
}

// Each tuple holds the whole block, the condition, the then-text and the else-text. Without an
// else the last part is empty, so the expected text ends in a bar. Text after a second else is
// dropped, and a nested block ends at the first closing tag.
TEST(ParserIFTest, SplitsTheBodyAtTheFirstElse) {
  InPage([](Lib& lib) {
    struct Case {
      const char* code;
      const char* found;
    } cases[] = {
        {"<if test='x>1'>A<ELSE>B</if>", "<if test='x>1'>A<ELSE>B</if>|x>1|A|B"},
        {"<IF TEST=\"a\">only\n</If>", "<IF TEST=\"a\">only\n</If>|a|only\n|"},
        {"<if test=|a|>A<else>B<else>C</if>", "<if test=|a|>A<else>B<else>C</if>|a|A|B"},
        {"<if test='a'>1<if test='b'>2</if>3</if>", "<if test='a'>1<if test='b'>2</if>|a|1<if test='b'>2|"},
        {"<if test='a'>1</if><if test='b'>2<else></if>",
         "<if test='a'>1</if>|a|1|#<if test='b'>2<else></if>|b|2|"},
        {"<if  test='a'>1</if>", "Null"},
        {"<if test='a\nb'>1</if>", "Null"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shape(lib.ParserIF(c.code)), c.found) << c.code;
    EXPECT_THROW(lib.ParserIF(Variant::Null()), ScriptError);
  });
}

}  // namespace
}  // namespace vrel
