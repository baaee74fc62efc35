#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "vrel/base/error.h"
#include "vrel/frame/host/memory_host.h"
#include "vrel/frame/lib.h"
#include "tests/support/lib_page.h"

namespace vrel {
namespace {

// Time stamps are local time; pin the zone so the cases do not depend on the machine.
class LibDatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  void WithLib(const std::function<void(Lib&)>& page, testing::PageEnding ending = testing::RunsToItsEnd()) {
    testing::RunLibPage({}, page, ending);
  }
};

TEST_F(LibDatesTest, GetDateReplacesTokens) {
  WithLib([](Lib& lib) {
    EXPECT_EQ(lib.GetDate("2009-10-12 8:05:03", "yyyy-mm-dd hh:nn:ss").Str(), "2009-10-12 08:05:03");
    EXPECT_EQ(lib.GetDate("2009-10-12 8:05:03", "yy/m/d h:n:s").Str(), "09/10/12 8:5:3");
    EXPECT_EQ(lib.GetDate("2009-10-12 8:05:03", "YYYY-MM-DD").Str(), "2009-10-12");
    EXPECT_EQ(lib.GetDate("2009-10-12 8:05:03", "yyyy年m月d日").Str(), "2009年10月12日");
    EXPECT_EQ(lib.GetDate("2009-10-12").Str(), "");
    // Not a date: the argument is the format, of the current time.
    std::string today = lib.GetDate("yyyy年m月d日").Str();
    EXPECT_TRUE(std::regex_match(today, std::regex("20[0-9]{2}年[0-9]{1,2}月[0-9]{1,2}日"))) << today;
  });
}

TEST_F(LibDatesTest, TimenowHasTwoDigitTimes) {
  WithLib([](Lib& lib) {
    std::string now = lib.Timenow().Str();
    EXPECT_TRUE(std::regex_match(now, std::regex("[0-9]{4}-[1-9][0-9]?-[1-9][0-9]? [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << now;
  });
}

TEST_F(LibDatesTest, FormatDateFromTimeStamps) {
  WithLib([](Lib& lib) {
    EXPECT_EQ(lib.FormatDate(1255305600, "yyyy-mm-dd hh:nn:ss").Str(), "2009-10-12 00:00:00");
    EXPECT_EQ(lib.FormatDate(1255309200, "hh:nn").Str(), "01:00");
    EXPECT_EQ(lib.FormatDate(1255309199, "hh:nn:ss").Str(), "00:59:59");
    EXPECT_EQ(lib.FormatDate(946684799, "yyyy-mm-dd hh:nn:ss").Str(), "1999-12-31 23:59:59");
    EXPECT_EQ(lib.FormatDate("1255305600").Str(), "2009-10-12 00:00:00");
    // Without a format the text reads back as a date.
    EXPECT_EQ(lib.GetDate(lib.FormatDate(1255309199), "yyyy-mm-dd hh:nn:ss").Str(), "2009-10-12 00:59:59");
    EXPECT_THROW(lib.FormatDate("soon"), ScriptError);
  });
}

TEST_F(LibDatesTest, FormatGmtCountsLocalSeconds) {
  WithLib([](Lib& lib) {
    EXPECT_EQ(lib.FormatGMT("2009-10-12 0:0:0").ToLong(), 1255305600);
    long now = static_cast<long>(std::time(nullptr));
    // Local seconds: the zone's offset (8 hours here) is not taken away.
    EXPECT_NEAR(lib.FormatGMT().ToLong(), now + 8 * 3600, 2);
    EXPECT_NEAR(lib.FormatGMT(-5).ToLong(), now + 8 * 3600, 2);
    EXPECT_EQ(lib.FormatGMT("2038-01-19 03:14:07").ToLong(), 2147483647);
    try {
      lib.FormatGMT("2038-01-19 03:14:08");
      FAIL() << "no overflow";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.number(), err::kOverflow);
    }
  });
}

}  // namespace
}  // namespace vrel
