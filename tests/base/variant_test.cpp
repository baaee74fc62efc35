#include "vrel/base/variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

using ::testing::Property;
using ::testing::Throws;

auto Raises(int number) { return Throws<ScriptError>(Property(&ScriptError::number, number)); }

double Serial(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return *SerialFromParts({y, m, d, h, n, s});
}

TEST(VariantTest, ConstructorsPickTheSubtypeOfTheCppType) {
  EXPECT_EQ(Variant().Type(), VarType::Empty);
  EXPECT_EQ(Variant::Null().Type(), VarType::Null);
  EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
  EXPECT_EQ(Variant(int16_t{5}).Type(), VarType::Integer);
  EXPECT_EQ(Variant(5).Type(), VarType::Long);
  EXPECT_EQ(Variant(5L).Type(), VarType::Long);
  EXPECT_EQ(Variant(size_t{5}).Type(), VarType::Long);
  EXPECT_EQ(Variant(uint8_t{5}).Type(), VarType::Byte);
  EXPECT_EQ(Variant(int64_t{1} << 40).Type(), VarType::Double);
  EXPECT_EQ(Variant(UINT64_MAX).Type(), VarType::Double);
  EXPECT_EQ(Variant::FromInt64(INT32_MIN).Type(), VarType::Long);
  EXPECT_EQ(Variant::FromInt64(int64_t{INT32_MAX} + 1).ToDouble(), 2147483648.0);
  EXPECT_EQ(Variant(1.5).Type(), VarType::Double);
  EXPECT_EQ(Variant(1.5f).Type(), VarType::Single);
  EXPECT_EQ(Variant("x").Type(), VarType::String);
  EXPECT_EQ(Variant(std::string("x")).Type(), VarType::String);
  EXPECT_EQ(Variant(std::string_view("x")).Type(), VarType::String);
  EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).Str(), "");
  EXPECT_EQ(Variant::Currency(15000).Type(), VarType::Currency);
  EXPECT_EQ(Variant::Date(0).Type(), VarType::Date);
  EXPECT_EQ(Variant(VariantArray()).Type(), VarType::Array);
  EXPECT_EQ(Variant(ObjectPtr()).Type(), VarType::Object);
}

TEST(VariantTest, StaysSmall) { EXPECT_LE(sizeof(Variant), 40u); }

TEST(VariantTest, TextFormOfDoubles) {
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {100, "100"},
      {-0.5, "-0.5"},
      {-0.0, "0"},
      {12345.678, "12345.678"},
      {1e14, "100000000000000"},
      {-999999999999999.0, "-999999999999999"},  // the largest whole number shown digit for digit
      {1e15, "1E+15"},
      {999999999999999.9, "1E+15"},
      {-1234567890123456.0, "-1.23456789012346E+15"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1e20, "1E+20"},
      {1e100, "1E+100"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-05"},
      {1.5e-7, "1.5E-07"},
      {-2.5e-300, "-2.5E-300"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Variant(value).ToString(), text) << text;
}

TEST(VariantTest, TextFormOfOtherSubtypes) {
  EXPECT_EQ(Variant(0.1f).ToString(), "0.1");
  EXPECT_EQ(Variant(1.0f / 3).ToString(), "0.3333333");
  EXPECT_EQ(Variant(1234567.0f).ToString(), "1234567");
  EXPECT_EQ(Variant(12345678.0f).ToString(), "1.234568E+07");
  EXPECT_EQ(Variant(0.00001f).ToString(), "1E-05");
  EXPECT_EQ(Variant::Currency(15000).ToString(), "1.5");
  EXPECT_EQ(Variant::Currency(12345).ToString(), "1.2345");
  EXPECT_EQ(Variant::Currency(-5).ToString(), "-0.0005");
  EXPECT_EQ(Variant::Currency(0).ToString(), "0");
  EXPECT_EQ(Variant::Currency(INT64_MAX).ToString(), "922337203685477.5807");
  EXPECT_EQ(Variant::Currency(INT64_MIN).ToString(), "-922337203685477.5808");
  EXPECT_EQ(Variant::FromCurrency(1e14).ToString(), "100000000000000");  // never an exponent
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(false).ToString(), "False");
  EXPECT_EQ(Variant(int16_t{-32768}).ToString(), "-32768");
  EXPECT_EQ(Variant(INT32_MIN).ToString(), "-2147483648");
  EXPECT_EQ(Variant::Byte(255).ToString(), "255");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant::Date(Serial(2009, 10, 12)).ToString(), "2009-10-12");
  EXPECT_EQ(Variant::Date(Serial(1899, 12, 30, 8, 5, 3)).ToString(), "8:05:03");
  EXPECT_EQ(Variant::Date(Serial(2009, 1, 5, 8, 3, 9)).ToString(), "2009-1-5 8:03:09");
}

TEST(VariantTest, InvalidUseOfNull) {
  Variant null = Variant::Null();
  EXPECT_THAT([&] { null.ToString(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_THAT([&] { null.ToDouble(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_THAT([&] { null.ToLong(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_THAT([&] { null.ToInteger(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_THAT([&] { null.ToBool(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_THAT([&] { null.ToDate(); }, Raises(err::kInvalidUseOfNull));
  EXPECT_EQ(null.Text(), "");
  EXPECT_EQ(Variant().Text(), "");
}

TEST(VariantTest, TextToNumberUsesNumericText) {
  EXPECT_EQ(Variant(" 1,000.5 ").ToDouble(), 1000.5);
  EXPECT_EQ(Variant("(5)").ToDouble(), -5);
  EXPECT_EQ(Variant("&HFFFF").ToLong(), -1);
  EXPECT_EQ(Variant("&H10000").ToLong(), 65536);
  EXPECT_EQ(Variant().ToDouble(), 0);
  EXPECT_EQ(Variant(true).ToDouble(), -1);
  EXPECT_EQ(Variant::Currency(12345).ToDouble(), 1.2345);
  EXPECT_THAT([] { Variant("").ToDouble(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("12abc").ToDouble(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("True").ToDouble(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("1e400").ToDouble(); }, Raises(err::kOverflow));
  EXPECT_THAT([] { Variant("&H100000000").ToLong(); }, Raises(err::kOverflow));
}

// Rounds halves to even and fails with overflow outside the range.
TEST(VariantTest, WholeNumberConversionsRoundHalvesToEven) {
  struct Case {
    Variant value;
    std::optional<int> integer;  // nullopt: overflow
    std::optional<int64_t> long_value;
  };
  const Case cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-3.5, -4, -4},
      {2.4999, 2, 2},
      {0.5, 0, 0},
      {1.5, 2, 2},
      {32766.5, 32766, 32766},
      {32767.4, 32767, 32767},
      {32767.5, std::nullopt, 32768},
      {-32768.5, -32768, -32768},
      {-32768.6, std::nullopt, -32769},
      {2147483646.5, std::nullopt, 2147483646},
      {2147483647.5, std::nullopt, std::nullopt},
      {-2147483648.5, std::nullopt, INT32_MIN},
      {-2147483648.6, std::nullopt, std::nullopt},
      {"2.5", 2, 2},
      {" 3.5 ", 4, 4},
      {"&HFFFF", -1, -1},
      {Variant::Currency(25000), 2, 2},
      {Variant::Currency(35000), 4, 4},
      {Variant::Currency(-25000), -2, -2},
      {Variant::Currency(-25001), -3, -3},
      {Variant::Currency(21474836475000), std::nullopt, std::nullopt},
      {true, -1, -1},
      {Variant(), 0, 0},
      {Variant::Byte(200), 200, 200},
      {Variant(70000), std::nullopt, 70000},
      {Variant::Date(Serial(2009, 10, 12, 12)), std::nullopt, 40098},
  };
  for (const Case& c : cases) {
    std::string label = c.value.TypeName() + " " + c.value.ToString();
    if (c.integer) {
      EXPECT_EQ(c.value.ToInteger(), *c.integer) << label;
    } else {
      EXPECT_THAT([&] { c.value.ToInteger(); }, Raises(err::kOverflow)) << label;
    }
    if (c.long_value) {
      EXPECT_EQ(c.value.ToLong(), *c.long_value) << label;
    } else {
      EXPECT_THAT([&] { c.value.ToLong(); }, Raises(err::kOverflow)) << label;
    }
  }
  EXPECT_THAT([] { Variant(NAN).ToLong(); }, Raises(err::kOverflow));
}

TEST(VariantTest, OtherNumericConversions) {
  EXPECT_EQ(Variant(255.4).ToByte(), 255);
  EXPECT_THAT([] { Variant(255.5).ToByte(); }, Raises(err::kOverflow));
  EXPECT_THAT([] { Variant(-1).ToByte(); }, Raises(err::kOverflow));
  EXPECT_EQ(Variant("1.23456").ToCurrency(), 12346);
  EXPECT_EQ(Variant(-3).ToCurrency(), -30000);
  EXPECT_EQ(Variant::FromCurrency(1.5).ToCurrency(), 15000);
  EXPECT_THAT([] { Variant::FromCurrency(1e15); }, Raises(err::kOverflow));
  EXPECT_EQ(Variant(1e38).ToSingle(), 1e38f);
  EXPECT_THAT([] { Variant(1e39).ToSingle(); }, Raises(err::kOverflow));
}

TEST(VariantTest, IntAndFixOfNegatives) {
  EXPECT_EQ(Int(-2.5), -3);
  EXPECT_EQ(Fix(-2.5), -2);
  EXPECT_EQ(Int(-0.1), -1);
  EXPECT_EQ(Fix(-0.1), 0);
  EXPECT_EQ(Int(2.9), 2);
  EXPECT_EQ(Fix(2.9), 2);
  EXPECT_EQ(Int(-3), -3);
}

TEST(VariantTest, BooleanConversion) {
  const std::pair<Variant, bool> cases[] = {
      {"True", true},  {"false", false}, {" TRUE ", true}, {"1", true},      {"0", false},
      {"-0.5", true},  {0.0, false},     {-1, true},       {Variant(), false},
      {Variant::Currency(1), true},      {Variant::Date(0), false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(value.ToBool(), expected) << value.Text();
  EXPECT_THAT([] { Variant("yes").ToBool(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("").ToBool(); }, Raises(err::kTypeMismatch));
}

TEST(VariantTest, DateConversion) {
  EXPECT_EQ(Variant("2009-10-12 8:05:03").ToDate(), Serial(2009, 10, 12, 8, 5, 3));
  EXPECT_EQ(Variant(40098).ToDate(), 40098);
  EXPECT_EQ(Variant().ToDate(), 0);
  EXPECT_THAT([] { Variant("abc").ToDate(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant("40098").ToDate(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Variant(1e10).ToDate(); }, Raises(err::kOverflow));
  EXPECT_THAT([] { Variant::Date(1e10); }, Raises(err::kOverflow));
  EXPECT_THAT([] { Variant::Date(NAN); }, Raises(err::kOverflow));
}

TEST(VariantTest, IsNumericAndIsDate) {
  struct Case {
    Variant value;
    bool numeric;
    bool date;
  };
  const Case cases[] = {
      {Variant(), true, false},
      {Variant::Null(), false, false},
      {"", false, false},
      {" ", false, false},
      {"12", true, false},
      {"1,000", true, false},
      {"&H1F", true, false},
      {"abc", false, false},
      {3.5, true, false},
      {true, true, false},
      {Variant::Currency(1), true, false},
      {Variant::Date(40098), false, true},  // dates are not numeric, as in the host
      {"2009-10-12", false, true},
      {"8:05", false, true},
      {"12", true, false},
      {VariantArray(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.IsNumeric(), c.numeric) << c.value.TypeName() << " " << c.value.Text();
    EXPECT_EQ(c.value.IsDate(), c.date) << c.value.TypeName() << " " << c.value.Text();
  }
}

TEST(VariantTest, CompareNumbersWithText) {
  EXPECT_EQ(Compare(10, "9"), 1);  // numeric, not text order
  EXPECT_EQ(Compare("9", 10), -1);
  EXPECT_EQ(Compare(1000, "1,000"), 0);
  EXPECT_EQ(Compare(1.5, " 1.5 "), 0);
  EXPECT_THAT([] { Compare(5, "abc"); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Compare("", 5); }, Raises(err::kTypeMismatch));
  EXPECT_EQ(Compare(Variant::Date(Serial(2009, 10, 12)), "2009-10-12"), 0);
  EXPECT_EQ(Compare(Variant::Date(Serial(2009, 10, 12)), "2009-10-13"), -1);
  EXPECT_EQ(Compare(true, "True"), 0);
  EXPECT_EQ(Compare(true, "-1"), 0);
  EXPECT_EQ(Compare(false, "1"), -1);
}

TEST(VariantTest, CompareTextWithText) {
  EXPECT_EQ(Compare("10", "9"), -1);
  EXPECT_EQ(Compare("a", "A"), 1);  // case-sensitive
  EXPECT_FALSE(Equals("abc", "ABC"));
  EXPECT_TRUE(Equals("abc", "abc"));
  EXPECT_EQ(Compare("\xE4\xB8\xAD", "z"), 1);  // 中 after z: code point order
  EXPECT_EQ(Compare("\xC3\xA9", "\xE4\xB8\xAD"), -1);
}

TEST(VariantTest, CompareWithEmptyAndNull) {
  EXPECT_EQ(Compare(Variant(), 0), 0);
  EXPECT_EQ(Compare(Variant(), -1), 1);
  EXPECT_EQ(Compare(Variant(), ""), 0);
  EXPECT_EQ(Compare(Variant(), "a"), -1);
  EXPECT_EQ(Compare("0", Variant()), 1);  // Empty is "" against text
  EXPECT_EQ(Compare(Variant(), Variant()), 0);
  for (const Variant& other : {Variant::Null(), Variant(), Variant(0), Variant("")}) {
    EXPECT_FALSE(Compare(Variant::Null(), other).has_value());
    EXPECT_FALSE(Compare(other, Variant::Null()).has_value());
    EXPECT_FALSE(Equals(Variant::Null(), other));
  }
}

TEST(VariantTest, CompareOtherSubtypes) {
  EXPECT_EQ(Compare(Variant::Currency(INT64_MAX), Variant::Currency(INT64_MAX - 1)), 1);
  EXPECT_EQ(Compare(Variant::Currency(15000), 1.5), 0);
  EXPECT_EQ(Compare(int16_t{3}, 3.0f), 0);
  EXPECT_EQ(Compare(true, -1), 0);
  EXPECT_THAT([] { Compare(VariantArray(), 1); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([] { Compare("a", Variant(ObjectPtr())); }, Raises(err::kTypeMismatch));
}

TEST(VariantTest, ConcatTreatsEmptyAndNullAsEmptyText) {
  EXPECT_EQ(Concat(Variant(), "a").Str(), "a");
  EXPECT_EQ(Concat("a", Variant::Null()).Str(), "a");
  EXPECT_EQ(Concat(Variant::Null(), Variant()).Str(), "");
  EXPECT_TRUE(Concat(Variant::Null(), Variant::Null()).IsNull());
  EXPECT_EQ(Concat(1, 2).Str(), "12");
  EXPECT_EQ(Concat(1.5, true).Str(), "1.5True");
  EXPECT_THAT([] { Concat("a", VariantArray()); }, Raises(err::kTypeMismatch));
}

TEST(VariantTest, StrIsOnlyForText) {
  Variant s("abc");
  EXPECT_EQ(&s.Str(), &s.Str());
  EXPECT_THAT([] { Variant(5).Str(); }, Raises(err::kTypeMismatch));
}

TEST(VariantTest, CopiesAndMovesKeepValuesApart) {
  Variant a("a long text that does not fit in the small-string buffer");
  Variant b = a;
  b = Concat(b, "!");
  EXPECT_EQ(a.Str(), "a long text that does not fit in the small-string buffer");
  Variant c = std::move(b);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(c.Str().back(), '!');
  c = 5;
  EXPECT_EQ(c.ToLong(), 5);
  c = a;
  c = c;  // self-assignment
  EXPECT_EQ(c.Str(), a.Str());
  std::string moved_out = std::move(c).ToString();
  EXPECT_EQ(moved_out, a.Str());
}

class Named : public Object {
 public:
  std::string TypeName() const override { return "Named"; }
  Variant inner = "inner value";
};

TEST(VariantTest, Objects) {
  auto object = std::make_shared<Named>();
  Variant v = object;
  EXPECT_TRUE(v.IsObject());
  EXPECT_EQ(v.ToObject(), object);
  EXPECT_EQ(v.TypeName(), "Named");
  EXPECT_EQ(Variant(ObjectPtr()).TypeName(), "Nothing");
  EXPECT_EQ(Variant(ObjectPtr()).ToObject(), nullptr);
  EXPECT_THAT([] { Variant(5).ToObject(); }, Raises(err::kObjectRequired));
  EXPECT_THAT([&] { v.ToString(); }, Raises(err::kTypeMismatch));
  EXPECT_THAT([&] { object->Invoke("Anything", CallKind::Method, {}); }, Raises(err::kNoSuchMember));

  // Replacing the last reference to an object with one of its own members.
  Variant holder = std::make_shared<Named>();
  Variant& member = static_cast<Named&>(*holder.ToObject()).inner;
  holder = member;
  EXPECT_EQ(holder.Str(), "inner value");
  Variant holder2 = std::make_shared<Named>();
  holder2 = std::move(static_cast<Named&>(*holder2.ToObject()).inner);
  EXPECT_EQ(holder2.Str(), "inner value");
}

TEST(VariantTest, TypeNames) {
  EXPECT_EQ(Variant().TypeName(), "Empty");
  EXPECT_EQ(Variant::Null().TypeName(), "Null");
  EXPECT_EQ(Variant(int16_t{1}).TypeName(), "Integer");
  EXPECT_EQ(Variant(1).TypeName(), "Long");
  EXPECT_EQ(Variant(1.0).TypeName(), "Double");
  EXPECT_EQ(Variant("").TypeName(), "String");
  EXPECT_EQ(Variant(VariantArray()).TypeName(), "Variant()");
}

}  // namespace
}  // namespace vrel
