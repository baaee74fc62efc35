// Lib members for dates: the current time as text, a small token language for formats, and whole-
// second time stamps counted from 1970-01-01 00:00:00 local time (there is no time-zone conversion).
#include <cmath>
#include <string>

#include "vrel/base/date_value.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Month and day are not padded, but the time is: "2024-3-5 09:07:02".
std::string DateTimeText(const DateParts& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day) + " " +
         TwoDigits(d.hour) + ":" + TwoDigits(d.minute) + ":" + TwoDigits(d.second);
}

// 1970-01-01 00:00:00 as a date serial.
constexpr double kEpochSerial = 25569.0;

}  // namespace

Variant Lib::Timenow() { return DateTimeText(SplitSerial(Now())); }

// When the first argument is not a date, it is taken as the format, the current time is used and
// vFormat is ignored.
Variant Lib::GetDate(const Variant& vTime, const Variant& vFormat) {
  Variant when = vTime;
  Variant format = vFormat;
  if (!vTime.IsDate()) {
    format = vTime;
    when = Timenow();
  }
  const DateParts d = SplitSerial(when.ToDate());
  // Lower-casing lets "YYYY" match "yyyy", but it also lowers literal text in the format. "mm" is
  // therefore always the month, and minutes are written "nn".
  std::string text = LCase(format.Text());
  const std::string year = std::to_string(d.year);
  // Longer tokens must come before their shorter forms: with "yy" first, "yyyy" would give the
  // two-digit year twice. The values hold no letters, so a later token cannot match inside one
  // already inserted.
  const std::pair<const char*, std::string> tokens[] = {
      {"yyyy", year},
      {"yy", year.size() >= 2 ? year.substr(year.size() - 2) : year},
      {"mm", TwoDigits(d.month)},
      {"m", std::to_string(d.month)},
      {"dd", TwoDigits(d.day)},
      {"d", std::to_string(d.day)},
      {"hh", TwoDigits(d.hour)},
      {"h", std::to_string(d.hour)},
      {"nn", TwoDigits(d.minute)},
      {"n", std::to_string(d.minute)},
      {"ss", TwoDigits(d.second)},
      {"s", std::to_string(d.second)},
  };
  for (const auto& [token, value] : tokens) text = Replace(text, token, value);
  return text;
}

Variant Lib::FormatDate(const Variant& vDate, const Variant& vFormat) {
  if (!vDate.IsNumeric() || vDate.IsEmpty()) Raise(err::kTypeMismatch);
  // Counts from 2000-01-01, which is stamp 946684800. Flooring keeps the remainder non-negative
  // for earlier stamps: 946684799 gives -1 second, so day -1 and 86399 seconds, which is
  // 1999-12-31 23:59:59.
  double s = vDate.ToDouble() - 946684800.0;
  double days = std::floor(s / 86400.0);
  s -= 86400.0 * days;
  long seconds_of_day = std::lround(s);
  // For example, 3725 splits into 5 seconds and 62 minutes, then into 1 hour and 2 minutes.
  int seconds = static_cast<int>(seconds_of_day % 60);
  long minutes = (seconds_of_day - seconds) / 60;
  int hours = static_cast<int>(minutes / 60);
  minutes %= 60;
  double day = static_cast<double>(DaysFromCivil(2000, 1, 1)) + days;
  std::string text = FormatDateText(day) + " " + TwoDigits(hours) +
                     ":" + TwoDigits(static_cast<int>(minutes)) + ":" + TwoDigits(seconds);
  if (!vFormat.Text().empty()) return GetDate(text, vFormat);
  return text;
}

// Empty or a negative number means the current time.
Variant Lib::FormatGMT(const Variant& vDate) {
  double when;
  if (vDate.IsEmpty() || (vDate.IsNumeric() && vDate.ToDouble() < 0)) {
    when = Now();
  } else {
    when = vDate.ToDate();
  }
  // A time is a binary fraction of a day, so the product can land just below a whole second;
  // truncating would lose that second.
  double seconds = std::round((when - kEpochSerial) * 86400.0);
  // Checked before the cast, because converting an out-of-range double to int32_t is undefined.
  // The upper limit is reached at 2038-01-19 03:14:07.
  if (seconds > 2147483647.0 || seconds < -2147483648.0) Raise(err::kOverflow);
  return static_cast<int32_t>(seconds);
}

}  // namespace vrel
