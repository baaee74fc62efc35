// Date values: serial days, calendar parts, the host's text form of dates and the date test.
//
// A date is a double counting days since 1899-12-30 00:00:00 (day 0). The whole part is the day and
// the fraction the time of day; before day 0 the fraction is still the time of day, taken as an
// absolute value (-1.25 is 1899-12-29 06:00). Valid dates run from 100-01-01 to 9999-12-31, in the
// proleptic Gregorian calendar. Times resolve to whole seconds. There is no time zone: every date,
// including Now(), is local time.
//
// Text form, in the host's conventions: short date "yyyy-m-d", time "h:nn:ss" on a 24-hour clock.
// A date without time gives only the date, a time on day 0 only the time, anything else both
// ("2009-1-5 8:03:09").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vrel {

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

inline constexpr double kMinDateSerial = -657434.0;  // 100-01-01
inline constexpr double kMaxDateSerial = 2958465.0;  // 9999-12-31

// True for a finite serial whose day lies within the valid range of dates.
bool IsValidDateSerial(double serial);

// Days from 1899-12-30 to the given date; the parts are not checked (months and days out of range
// count on, as in date arithmetic).
int64_t DaysFromCivil(int64_t year, int month, int day);

// The serial of a checked calendar date and time; nullopt when a part is out of range
// (2009-2-30, hour 24, year 99) .
std::optional<double> SerialFromParts(const DateParts& parts);

// The calendar parts of a serial, rounded to the nearest second. The serial must be finite.
DateParts SplitSerial(double serial);

// The current local date and time, to the second.
double Now();

// Seconds since 1970-01-01 in universal time of calendar parts read as the host's local time (its
// time zone and daylight saving); nullopt beyond what the system's clock functions take.
std::optional<int64_t> EpochSecondsOfLocalParts(const DateParts& parts);
// The local date of seconds since 1970-01-01 in universal time; nullopt outside the valid dates.
std::optional<double> LocalSerialOfEpochSeconds(int64_t seconds);

// Reads a date and/or time written in the host's conventions: "2009-10-12", "2009/10/12",
// "2009-10-12 8:05:03", "8:05", "8:05:03", "8:05 PM", "2009年10月12日", month names
// ("Oct 12, 2009", "12 October 2009"). Years of one or two digits read as 1930 to 2029. A date
// without a year is in the current year; a year and month without a day is the first day.
// nullopt for anything else ("abc", "", "12", "2009-13-01", "2009-2-30").
std::optional<double> ParseDateText(std::string_view text);

// The text form described above.
std::string FormatDateText(double serial);

}  // namespace vrel
