#include <gtest/gtest.h>

#include "tests/support/lib_page.h"
#include "vrel/base/error.h"
#include "vrel/text/validation_patterns.h"

namespace vrel {
namespace {

using testing::RunLibPage;

void OnPage(const std::function<void(Lib&)>& page, testing::PageEnding ending = testing::RunsToItsEnd()) {
  PageResult r = RunLibPage(PageRequest{}, page, ending);
  ASSERT_EQ(r.status, 200) << r.body;
}

TEST(CheckTest, NamedPatterns) {
  struct Case {
    const char* value;
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"张三abc9", "username", true}, {"a b", "username", false}, {"", "username", false},
      {"abc123", "char", true},       {"abc_1", "char", false},   {"", "char", false},
      {"a.b-c@x.com", "email", true}, {"ab@x.", "email", true},  // the domain may end with a bare dot
      {"ab.@x.com", "email", false},  {"@x.com", "email", false}, {"", "email", false},
      {"中文カナ", "japan", true},     {"ひ", "japan", true},       {"中文", "japan", false},
      {"", "japan", false},           {"10000", "qq", true},      {"01234", "qq", false},
      {"1234", "qq", false},          {"", "qq", false},          {"abcXYZ", "en", true},
      {"ab1", "en", false},           {"中国", "cn", true},        {"中a", "cn", false},
      {"", "cn", false},              {"0123", "int", true},      {"-1", "int", false},
      {"", "int", false},             {"http://www.a.com/x?y=1&z", "url", true},
      {"https://a.b/c more text", "url", true},  // anchored at the start only
      {"http://localhost/x", "url", false},      {"HTTP:\\\\a.b\\c", "url", true},
      {"", "url", false},             {"ftp://a.b/c", "ftp", true}, {"http://a.b/c", "ftp", false},
      {"192.168.0.1", "ip", true},    {"001.2.3.4", "ip", true},  {"01.2.3.4", "ip", false},
      {"256.1.1.1", "ip", false},     {"1.2.3", "ip", false},     {"", "ip", false},
      {"vrelpad.com", "domain", true}, {"a-b.com.cn", "domain", true}, {"www.vrelpad.com", "domain", false},
      {"", "domain", false},          {"13912345678", "mobile", true}, {"(86)13912345678", "mobile", true},
      {"086-18912345678", "mobile", true}, {"14912345678", "mobile", false}, {"", "mobile", false},
      {"12345678", "phone", true},    {"(010)12345678-123", "phone", true}, {"0571-8123456", "phone", true},
      {"01234567", "phone", false},   {"", "phone", false},       {"310000", "zip", true},
      {"012345", "zip", false},       {"", "zip", false},
  };
  OnPage([&](Lib& lib) {
    for (const Case& c : cases) EXPECT_EQ(lib.Check(c.value, c.name), c.ok) << c.name << ": " << c.value;
  });
}

TEST(CheckTest, NamesIgnoreCaseButNotSpacesAndOwnPatternsIgnoreCase) {
  OnPage([](Lib& lib) {
    EXPECT_TRUE(lib.Check("a@b.cn", "EMAIL"));
    EXPECT_EQ(lib.Reg->Pattern(), NamedValidationPattern("email"));
    // " email" is no name: it is a pattern of its own, which this text does not contain.
    EXPECT_FALSE(lib.Check("a@b.cn", " email"));
    EXPECT_TRUE(lib.Check("x email", " email"));
    // Own patterns stay as given (not lower-cased) and match without regard to case.
    EXPECT_TRUE(lib.Check("ABC", "^[a-z]+$"));
    EXPECT_TRUE(lib.Check(123, "^\\d+$"));
    EXPECT_EQ(lib.Reg->Pattern(), "^\\d+$");
  });
}

TEST(CheckTest, Failures) {
  OnPage([](Lib& lib) {
    try {
      lib.Check("a", "([a-");
      ADD_FAILURE() << "a bad pattern must fail";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kSyntax);
    }
    for (auto [value, pattern] : {std::pair{Variant::Null(), Variant("int")}, {Variant("1"), Variant::Null()}}) {
      try {
        lib.Check(value, pattern);
        ADD_FAILURE() << "Null must fail";
      } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), err::kInvalidUseOfNull);
      }
    }
  });
}

TEST(ReplacexTest, ReplacesEveryMatchWithGroups) {
  OnPage([](Lib& lib) {
    EXPECT_EQ(lib.Replacex("a1b22c333", "\\d+").Str(), "abc");
    EXPECT_EQ(lib.Replacex("John Smith", "(\\w+) (\\w+)", "$2, $1").Str(), "Smith, John");
    EXPECT_EQ(lib.Replacex("AbAB", "ab", "x").Str(), "xx");  // IgnoreCase and Global are on
    EXPECT_EQ(lib.Replacex(12.5, "\\.", "$").Str(), "12$5");
    EXPECT_EQ(lib.Replacex("<b>x</b><b>y</b>", "<b>(.*?)</b>", "[$1]").Str(), "[x][y]");
    EXPECT_THROW(lib.Replacex(Variant::Null(), "a"), ScriptError);
    EXPECT_THROW(lib.Replacex("a", Variant::Null()), ScriptError);
  });
}

}  // namespace
}  // namespace vrel
