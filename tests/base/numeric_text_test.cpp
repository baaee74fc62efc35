/*
 * Checks how numbers are read from text: signs, currency marks, separators, parentheses, exponents
 * and &H or &O literals. ParseNumericText gives a value or nothing, while the status from
 * ScanNumericText tells a text that is no number from a number out of range.
 */
#include "vrel/base/numeric_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vrel {
namespace {

struct Accepted {
  const char* text;
  double value;
};

// Hex and octal literals are signed by width: &HFFFF fits 16 bits, so it is 65535 - 65536 = -1,
// while &H10000 needs 17 and is read as 32 bits.
TEST(NumericTextTest, AcceptedTextsAndTheirValues) {
  const Accepted cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"\t7\r\n", 7},
      {"-3", -3},
      {"+5", 5},
      {"- 5", -5},
      {"4.5", 4.5},
      {".5", 0.5},
      {"5.", 5},
      {"00012", 12},
      {"-0", 0},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"1.5e-3", 0.0015},
      {"1,000", 1000},
      {"1,000,000.25", 1000000.25},
      {"1,00", 100},  // separators are not checked for position, as in the host
      {"\xC2\xA5" "12", 12},          // ¥12
      {"\xEF\xBF\xA5" "12", 12},      // ￥12
      {"12\xC2\xA5", 12},             // 12¥
      {"-\xC2\xA5" "12", -12},        // -¥12
      {"\xC2\xA5-12", -12},           // ¥-12
      {"(5)", -5},
      {"( 5 )", -5},
      {"(\xC2\xA5" "1,000)", -1000},  // (¥1,000)
      {"&H1F", 31},
      {"&h1f", 31},
      {" &H1F ", 31},
      {"&O17", 15},
      {"&HFFFF", -1},  // 16-bit values are signed Integers
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&O177777", -1},
      {"&H10000", 65536},  // beyond 16 bits: a signed Long
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"1e-400", 0},  // too small for a Double reads as 0
  };
  for (const Accepted& c : cases) {
    std::optional<double> v = ParseNumericText(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
  }
}

// Parentheses already negate, so a sign inside or before them is refused.
TEST(NumericTextTest, RejectedTexts) {
  const char* cases[] = {
      "", " ", "\t", "1e", "1e+", "e5", "--1", "+-1", "1.2.3", "12abc", "abc", ".", "-", "+",
      "5-",                   // trailing sign
      "$12",                  // not this host's currency sign
      "\xC2\xA5", "\xC2\xA5\xC2\xA5" "1",  // sign alone, sign twice
      ",1", "1,", "1,,0", "1.5,0", "1 2",
      "(-5)", "-(5)", "(5", "5)", "()",
      "&H", "&HG", "&H1F.5", "&O8", "&X1", "&", "-&H1",
      "1e5.5", "0x1F", "Infinity", "NaN", "True",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(ParseNumericText(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(ScanNumericText(text).status, NumericTextStatus::kNotNumeric) << '"' << text << '"';
  }
}

// &H100000000 and &O40000000000 are both 2^32, one more than 32 bits can hold. A value too small
// for a Double is no overflow and reads as 0.
TEST(NumericTextTest, ValuesOutOfRangeOverflow) {
  for (const char* text : {"1e400", "-1e400", "&H100000000", "&O40000000000"}) {
    EXPECT_EQ(ScanNumericText(text).status, NumericTextStatus::kOverflow) << text;
    EXPECT_FALSE(ParseNumericText(text).has_value()) << text;
  }
}

TEST(NumericTextTest, ReadsLongDigitRunsExactly) {
  EXPECT_EQ(ParseNumericText("123456789012345678901234567890"), 1.2345678901234568e29);
  EXPECT_EQ(ParseNumericText("0.1"), 0.1);
  // The 400 digits alone, about 1.1e399, exceed a Double, so the exponent must be applied before
  // the range is judged.
  EXPECT_EQ(ParseNumericText(std::string(400, '1') + "e-300"), 1.111111111111111e99);
}

}  // namespace
}  // namespace vrel
