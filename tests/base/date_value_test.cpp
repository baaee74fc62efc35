/*
 * Checks the conversions between calendar parts, day serials and date texts. A serial counts days
 * from 1899-12-30 and carries the time of day as its fraction. Most tests go one way through one
 * function and back through another, then compare the result in the fixed layout of PartsText.
 * Three tests read the clock through Now, so the values they work on differ from run to run.
 */
#include "vrel/base/date_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vrel {
namespace {

// Pads each field but the year, unlike FormatDateText, so expectations do not lean on the
// formatter under test. Impossible parts are printed as given, which lets a failure message show
// 2009-02-29.
std::string PartsText(const DateParts& p) {
  char buf[64];
  // snprintf cuts the text at the buffer size, so odd values in a failing test cannot overrun it.
  snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
           p.second);
  return buf;
}

TEST(DateValueTest, DaysFromCivilMatchesKnownSerials) {
  EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
  // Day 0 is 1899-12-30 and day 1 is December 31, which makes New Year 1900 day 2.
  EXPECT_EQ(DaysFromCivil(1900, 1, 1), 2);
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 25569);
  EXPECT_EQ(DaysFromCivil(2009, 10, 12), 40098);
  // Ties the two range constants to the first and last day that a serial can name.
  EXPECT_EQ(DaysFromCivil(100, 1, 1), static_cast<int64_t>(kMinDateSerial));
  EXPECT_EQ(DaysFromCivil(9999, 12, 31), static_cast<int64_t>(kMaxDateSerial));
  // Parts out of range count on.
  EXPECT_EQ(DaysFromCivil(2009, 13, 1), DaysFromCivil(2010, 1, 1));
  // Month 0 is the December before, and day 0 is the last day of the month before.
  EXPECT_EQ(DaysFromCivil(2009, 0, 1), DaysFromCivil(2008, 12, 1));
  EXPECT_EQ(DaysFromCivil(2009, 3, 0), DaysFromCivil(2009, 2, 28));
}

// The samples lie on both sides of day 0 and at both ends of the range. 1582-10-10 falls among the
// days dropped when the Gregorian calendar was introduced, so it shows that the modern rules are
// carried back without a gap.
TEST(DateValueTest, SerialAndPartsRoundTripAcrossTheRange) {
  const DateParts cases[] = {
      {100, 1, 1, 0, 0, 0},       {100, 1, 1, 23, 59, 59},  {1582, 10, 10, 12, 0, 0},
      {1899, 12, 29, 6, 0, 0},    {1899, 12, 30, 0, 0, 1},  {1900, 2, 28, 23, 59, 59},
      {2000, 2, 29, 8, 5, 3},     {2009, 10, 12, 8, 5, 3},  {2038, 1, 19, 3, 14, 8},
      {9999, 12, 31, 23, 59, 59},
  };
  for (const DateParts& p : cases) {
    std::optional<double> serial = SerialFromParts(p);
    // Stops before the optional is read, since reading an empty one is undefined.
    ASSERT_TRUE(serial) << PartsText(p);
    EXPECT_TRUE(IsValidDateSerial(*serial)) << PartsText(p);
    EXPECT_EQ(PartsText(SplitSerial(*serial)), PartsText(p));
  }
}

TEST(DateValueTest, BeforeDayZeroTheFractionIsStillTheTimeOfDay) {
  // Only the day carries the sign: day -1 is 1899-12-29, and the .25 counts six hours forward from
  // its midnight. Below zero, serials are therefore not in time order: noon on that day is -1.5,
  // less than -1.25.
  EXPECT_EQ(SerialFromParts({1899, 12, 29, 6, 0, 0}), -1.25);
  EXPECT_EQ(PartsText(SplitSerial(-1.25)), "1899-12-29 06:00:00");
  // Day 0 has no sign of its own, so -0.25 names the same moment as 0.25.
  EXPECT_EQ(PartsText(SplitSerial(-0.25)), "1899-12-30 06:00:00");
  EXPECT_EQ(PartsText(SplitSerial(-2.5)), "1899-12-28 12:00:00");
}

TEST(DateValueTest, TimesRoundToTheNearestSecondAndCarryIntoTheDay) {
  EXPECT_EQ(PartsText(SplitSerial(40098.0 + 0.4 / 86400)), "2009-10-12 00:00:00");
  EXPECT_EQ(PartsText(SplitSerial(40098.0 + 1.6 / 86400)), "2009-10-12 00:00:02");
  // This fraction is about 86399.9999 seconds. It rounds to 86400, which is no valid time of day,
  // so the day goes up by one.
  EXPECT_EQ(PartsText(SplitSerial(40098.999999999)), "2009-10-13 00:00:00");
  // Day -1 just before midnight also carries forward in time, to day 0 and not to day -2.
  EXPECT_EQ(PartsText(SplitSerial(-1.999999999)), "1899-12-30 00:00:00");
}

// Unlike DaysFromCivil, which counts surplus months and days on, this function returns nothing for
// parts that name no real moment. 1900-2-29 is among them because 1900 was not a leap year.
TEST(DateValueTest, SerialFromPartsRejectsImpossibleParts) {
  const DateParts cases[] = {
      {2009, 2, 29}, {1900, 2, 29}, {2009, 13, 1}, {2009, 0, 1},      {2009, 4, 31},
      {99, 1, 1},    {10000, 1, 1}, {2009, 1, 0},  {2009, 1, 1, 24},  {2009, 1, 1, 0, 60},
      {2009, 1, 1, 0, 0, 60},       {2009, 1, 1, -1},
  };
  for (const DateParts& p : cases) EXPECT_FALSE(SerialFromParts(p)) << PartsText(p);
}

TEST(DateValueTest, ValidSerials) {
  EXPECT_TRUE(IsValidDateSerial(0));
  // The minimum is negative, so a later time on that first day makes the serial smaller. Validity
  // goes by the day, and a plain comparison with the constant would refuse this noon.
  EXPECT_TRUE(IsValidDateSerial(kMinDateSerial - 0.5));  // 100-01-01 12:00
  EXPECT_TRUE(IsValidDateSerial(kMaxDateSerial + 0.5));
  EXPECT_FALSE(IsValidDateSerial(kMinDateSerial - 1));
  EXPECT_FALSE(IsValidDateSerial(kMaxDateSerial + 1));
  // NaN compares false with both limits, so a check written as "below the minimum or above the
  // maximum" would let it pass.
  EXPECT_FALSE(IsValidDateSerial(NAN));
  EXPECT_FALSE(IsValidDateSerial(INFINITY));
}

struct ParseCase {
  const char* text;
  const char* parts;  // as PartsText writes them
};

// A time without a date lands on day 0, and a date without a day gets day 1. The hour 12 is
// special: 12:30 AM is 00:30, while 12:30 PM stays 12:30.
TEST(DateValueTest, ParsesTheHostsDateAndTimeForms) {
  const ParseCase cases[] = {
      {"2009-10-12", "2009-10-12 00:00:00"},
      {"  2009-10-12  ", "2009-10-12 00:00:00"},
      {"2009/10/12", "2009-10-12 00:00:00"},
      {"2009-10-12 8:05:03", "2009-10-12 08:05:03"},
      {"2009-10-12 0:0:0", "2009-10-12 00:00:00"},
      {"2009-1-5 08:03", "2009-01-05 08:03:00"},
      {"8:05:03 2009-10-12", "2009-10-12 08:05:03"},
      {"8:05", "1899-12-30 08:05:00"},
      {"8:05:03", "1899-12-30 08:05:03"},
      {"0:00", "1899-12-30 00:00:00"},
      {"8:05 PM", "1899-12-30 20:05:00"},
      {"8:05 am", "1899-12-30 08:05:00"},
      {"8:05PM", "1899-12-30 20:05:00"},
      {"12:30 AM", "1899-12-30 00:30:00"},
      {"12:30 PM", "1899-12-30 12:30:00"},
      {"8 PM", "1899-12-30 20:00:00"},
      {"2009-10-12 8:05:03 PM", "2009-10-12 20:05:03"},
      {"\xE4\xB8\x8B\xE5\x8D\x88 3:00", "1899-12-30 15:00:00"},  // 下午 3:00
      {"Oct 12, 2009", "2009-10-12 00:00:00"},
      {"October 12 2009", "2009-10-12 00:00:00"},
      {"12 October 2009", "2009-10-12 00:00:00"},
      {"12-Oct-2009", "2009-10-12 00:00:00"},
      {"2009 Oct 12", "2009-10-12 00:00:00"},
      {"Sept 1, 2009 8:05", "2009-09-01 08:05:00"},
      {"October 2009", "2009-10-01 00:00:00"},
      {"2009\xE5\xB9\xB4" "10\xE6\x9C\x88" "12\xE6\x97\xA5", "2009-10-12 00:00:00"},  // 2009年10月12日
      {"2009\xE5\xB9\xB4" "10\xE6\x9C\x88" "12\xE6\x97\xA5 8:05", "2009-10-12 08:05:00"},
      {"2009\xE5\xB9\xB4" "10\xE6\x9C\x88", "2009-10-01 00:00:00"},  // 2009年10月
      {"10/12/2009", "2009-10-12 00:00:00"},  // month, day, year
      {"13/10/2009", "2009-10-13 00:00:00"},  // a first number above 12 is the day
      {"2009-10", "2009-10-01 00:00:00"},
      {"10/2009", "2009-10-01 00:00:00"},
      {"09-10-12", "2009-10-12 00:00:00"},  // two-digit years: 1930..2029
      {"29-1-1", "2029-01-01 00:00:00"},
      {"30-1-1", "1930-01-01 00:00:00"},
      {"2000-2-29", "2000-02-29 00:00:00"},
      {"100-1-1", "100-01-01 00:00:00"},
      {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
  };
  for (const ParseCase& c : cases) {
    std::optional<double> serial = ParseDateText(c.text);
    ASSERT_TRUE(serial) << c.text;
    EXPECT_EQ(PartsText(SplitSerial(*serial)), c.parts) << c.text;
  }
}

// The expected year comes from the clock, so no fixed serial can be written here. Digits, a month
// name and the Chinese marks must all lead to the same one.
TEST(DateValueTest, DatesWithoutAYearAreInTheCurrentYear) {
  int year = SplitSerial(Now()).year;
  std::optional<double> a = ParseDateText("10-12");
  std::optional<double> b = ParseDateText("Oct 12");
  std::optional<double> c = ParseDateText("10\xE6\x9C\x88" "12\xE6\x97\xA5");  // 10月12日
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *SerialFromParts({year, 10, 12}));
  EXPECT_EQ(*b, *a);
  EXPECT_EQ(*c, *a);
}

// A number alone, such as 12 or 2009, is not a date. Also refused are mixed separators, a time in
// the middle of a date, an hour above 12 with PM, and the "T" between date and time.
TEST(DateValueTest, RejectsTextsThatAreNotDates) {
  const char* cases[] = {
      "", "   ", "abc", "12", "2009", "1.5", "1,000", "-1", "2009-13-01", "2009-2-30", "1900-2-29",
      "0099-1-1", "2009-10/12", "2009--10-12", "2009-10-12-", "-2009-10-12", "2009-10-12-8:05",
      "2009-10-12 24:00", "8:60", "8:05:60", "13:00 PM", "8:05:03:01", "12:", ":30", "8::05",
      "123:05", "99-1-1-1", "Oct", "Oct 12 2009 1", "9999-12-32", "10000-1-1", "2009-10-12 PM",
      "PM", "8:05 2009-10-12 8:05", "2009 8:05 10-12", "12 abc 2009", "2009\xE5\xB9\xB4",
      "\xE6\x97\xA5", "2009-10-12T08:05:03",
  };
  for (const char* text : cases) EXPECT_FALSE(ParseDateText(text)) << '"' << text << '"';
}

// A midnight time is left out, and so is the date on day 0. Month, day and hour are not padded,
// but minutes and seconds have two digits.
TEST(DateValueTest, TextFormShowsOnlyThePartsThatAreSet) {
  EXPECT_EQ(FormatDateText(*SerialFromParts({2009, 10, 12})), "2009-10-12");
  EXPECT_EQ(FormatDateText(*SerialFromParts({1899, 12, 30, 8, 5, 3})), "8:05:03");
  EXPECT_EQ(FormatDateText(*SerialFromParts({2009, 1, 5, 8, 3, 9})), "2009-1-5 8:03:09");
  EXPECT_EQ(FormatDateText(*SerialFromParts({2009, 1, 5, 23, 0, 0})), "2009-1-5 23:00:00");
  EXPECT_EQ(FormatDateText(0), "0:00:00");  // day 0 always shows its time
  // Day -1 is not day 0, so both the date and the time are shown.
  EXPECT_EQ(FormatDateText(-1.25), "1899-12-29 6:00:00");
  EXPECT_EQ(FormatDateText(kMinDateSerial), "100-1-1");
}

TEST(DateValueTest, TextFormReadsBack) {
  for (double serial : {0.0, 0.5, 40098.0, 40098.33545138889, -1.25, kMaxDateSerial, Now()}) {
    std::optional<double> back = ParseDateText(FormatDateText(serial));
    ASSERT_TRUE(back) << FormatDateText(serial);
    // The text holds whole seconds, so half a second, 0.5 / 86400 of a day, is the most that may
    // be lost.
    EXPECT_NEAR(*back, serial, 0.5 / 86400) << FormatDateText(serial);
  }
}

TEST(DateValueTest, NowIsLocalTimeInWholeSeconds) {
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0. A leap second reads as 60, which SerialFromParts
  // refuses, hence the cap at 59.
  double expected = *SerialFromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)});
  double now = Now();
  // The clock is read twice, so the second reading may be slightly later than the first.
  EXPECT_NEAR(now, expected, 2.0 / 86400);
  // Exact equality holds only if Now carries no fraction of a second, because splitting rounds
  // such a fraction away.
  EXPECT_EQ(SerialFromParts(SplitSerial(now)), now);
}

}  // namespace
}  // namespace vrel
