#include "vrel/base/date_value.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace vrel {
namespace {

constexpr int64_t kUnixDaysOfDayZero = -25569;  // 1899-12-30 counted from 1970-01-01

// Days from 1970-01-01 to a valid Gregorian date (H. Hinnant's algorithm, exact for any year).
int64_t UnixDays(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromUnixDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// ---- Date text parsing -------------------------------------------------------------------------

enum class Tk { kNum, kMonth, kAmPm, kSep, kColon, kYearMark, kMonthMark, kDayMark };

struct Token {
  Tk kind;
  int value = 0;   // number, month 1..12, 0 for AM / 1 for PM
  int digits = 0;  // for numbers
  char sep = 0;    // for separators
};

int MonthFromName(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (word == kNames[i] || word == kNames[i].substr(0, 3)) return static_cast<int>(i) + 1;
  }
  if (word == "sept") return 9;
  return 0;
}

// Adds a separator, folding spaces into a neighbouring separator ("Oct 12, 2009"). False for two
// separators in a row ("2009--10").
bool PushSeparator(std::vector<Token>& tokens, char sep) {
  if (!tokens.empty() && tokens.back().kind == Tk::kSep) {
    if (sep == ' ') return true;
    if (tokens.back().sep != ' ') return false;
    tokens.back().sep = sep;
    return true;
  }
  tokens.push_back({Tk::kSep, 0, 0, sep});
  return true;
}

bool Tokenize(std::string_view s, std::vector<Token>& tokens) {
  static constexpr std::string_view kYear = "\xE5\xB9\xB4";      // 年
  static constexpr std::string_view kMonth = "\xE6\x9C\x88";     // 月
  static constexpr std::string_view kDay = "\xE6\x97\xA5";       // 日
  static constexpr std::string_view kAm = "\xE4\xB8\x8A\xE5\x8D\x88";  // 上午
  static constexpr std::string_view kPm = "\xE4\xB8\x8B\xE5\x8D\x88";  // 下午
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      Token t{Tk::kNum};
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (++t.digits > 4) return false;
        t.value = t.value * 10 + (s[i++] - '0');
      }
      tokens.push_back(t);
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      std::string word;
      while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) {
        word.push_back(static_cast<char>(s[i] | 0x20));
        ++i;
      }
      if (word == "am" || word == "pm") {
        tokens.push_back({Tk::kAmPm, word == "pm" ? 1 : 0});
      } else if (int m = MonthFromName(word)) {
        tokens.push_back({Tk::kMonth, m});
      } else {
        return false;
      }
    } else if (c == ' ' || c == '\t') {
      if (!PushSeparator(tokens, ' ')) return false;
      ++i;
    } else if (c == '-' || c == '/' || c == ',' || c == '.') {
      if (!PushSeparator(tokens, c)) return false;
      ++i;
    } else if (c == ':') {
      tokens.push_back({Tk::kColon});
      ++i;
    } else {
      std::string_view rest = s.substr(i);
      if (rest.starts_with(kYear)) {
        tokens.push_back({Tk::kYearMark});
        i += kYear.size();
      } else if (rest.starts_with(kMonth)) {
        tokens.push_back({Tk::kMonthMark});
        i += kMonth.size();
      } else if (rest.starts_with(kDay)) {
        tokens.push_back({Tk::kDayMark});
        i += kDay.size();
      } else if (rest.starts_with(kAm) || rest.starts_with(kPm)) {
        tokens.push_back({Tk::kAmPm, rest.starts_with(kPm) ? 1 : 0});
        i += kAm.size();
      } else {
        return false;
      }
    }
  }
  return true;
}

bool IsSpaceSep(const Token& t) { return t.kind == Tk::kSep && t.sep == ' '; }

// Finds the time of day in `tokens` ("8:05", "8:05:03", with AM/PM before or after, or "8 PM"),
// stores it in `parts` and removes it with the space that joins it to the date. False when a time is
// malformed, out of range, or stands between parts of the date.
bool ExtractTime(std::vector<Token>& tokens, DateParts& parts) {
  size_t n = tokens.size();
  size_t colon = n;
  for (size_t i = 0; i < n; ++i) {
    if (tokens[i].kind == Tk::kColon) {
      colon = i;
      break;
    }
  }
  size_t start, end;
  int hour, minute = 0, second = 0;
  int ampm = -1;
  auto is_time_number = [&](size_t i) {
    return i < n && tokens[i].kind == Tk::kNum && tokens[i].digits <= 2;
  };
  if (colon < n) {
    if (colon == 0 || !is_time_number(colon - 1) || !is_time_number(colon + 1)) return false;
    start = colon - 1;
    hour = tokens[start].value;
    minute = tokens[colon + 1].value;
    end = colon + 2;
    if (end < n && tokens[end].kind == Tk::kColon) {
      if (!is_time_number(end + 1)) return false;
      second = tokens[end + 1].value;
      end += 2;
    }
    size_t j = end < n && IsSpaceSep(tokens[end]) ? end + 1 : end;
    if (j < n && tokens[j].kind == Tk::kAmPm) {
      ampm = tokens[j].value;
      end = j + 1;
    } else if (start > 0) {
      size_t k = start - 1;
      if (IsSpaceSep(tokens[k]) && k > 0) --k;
      if (tokens[k].kind == Tk::kAmPm) {
        ampm = tokens[k].value;
        start = k;
      }
    }
    for (size_t i = end; i < n; ++i) {
      if (tokens[i].kind == Tk::kColon) return false;
    }
  } else if (n > 0 && tokens[n - 1].kind == Tk::kAmPm) {
    end = n;
    start = n - 1;
    if (start > 0 && IsSpaceSep(tokens[start - 1])) --start;
    if (start == 0 || !is_time_number(start - 1)) return false;
    --start;
    hour = tokens[start].value;
    ampm = tokens[n - 1].value;
  } else {
    return true;  // no time
  }

  if (ampm >= 0) {
    if (hour > 12) return false;
    if (ampm == 1 && hour < 12) hour += 12;
    if (ampm == 0 && hour == 12) hour = 0;
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  parts.hour = hour;
  parts.minute = minute;
  parts.second = second;

  if (start > 0 && end < n) return false;  // a time inside the date
  if (start > 0) {
    if (!IsSpaceSep(tokens[start - 1]) && tokens[start - 1].kind != Tk::kDayMark) return false;
    if (IsSpaceSep(tokens[start - 1])) --start;
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.end());
  } else {
    if (end < n) {
      if (!IsSpaceSep(tokens[end])) return false;
      ++end;
    }
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return true;
}

int CurrentYear() { return SplitSerial(Now()).year; }

bool IsYearLike(const Token& t) { return t.digits >= 3 || t.value > 31; }

// Years of one or two digits fall in 1930..2029, as the host reads them.
int FullYear(const Token& t) {
  if (t.digits > 2) return t.value;
  return t.value < 30 ? 2000 + t.value : 1900 + t.value;
}

// "2009年10月12日", "10月12日", "2009年10月".
bool ReadMarkedDate(const std::vector<Token>& tokens, DateParts& parts) {
  bool year = false, month = false, day = false;
  size_t i = 0;
  while (i < tokens.size()) {
    if (i > 0 && IsSpaceSep(tokens[i])) ++i;
    if (i + 1 >= tokens.size() || tokens[i].kind != Tk::kNum) return false;
    const Token& num = tokens[i];
    Tk mark = tokens[i + 1].kind;
    if (mark == Tk::kYearMark && !year && !month && !day) {
      year = true;
      parts.year = FullYear(num);
    } else if (mark == Tk::kMonthMark && !month && !day) {
      month = true;
      parts.month = num.value;
    } else if (mark == Tk::kDayMark && month && !day) {
      day = true;
      parts.day = num.value;
    } else {
      return false;
    }
    i += 2;
  }
  if (!month) return false;
  if (!year) {
    if (!day) return false;
    parts.year = CurrentYear();
  }
  if (!day) parts.day = 1;
  return true;
}

void SwapWhenMonthIsDay(DateParts& parts) {
  if (parts.month > 12 && parts.day <= 12) std::swap(parts.month, parts.day);
}

bool ReadDate(const std::vector<Token>& tokens, DateParts& parts) {
  for (const Token& t : tokens) {
    if (t.kind == Tk::kYearMark || t.kind == Tk::kMonthMark || t.kind == Tk::kDayMark)
      return ReadMarkedDate(tokens, parts);
  }
  // Elements (numbers and one month name) with exactly one separator between neighbours.
  std::vector<Token> numbers;
  int month_name = 0;
  char numeric_sep = 0;
  bool uniform = true;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    bool element_expected = i % 2 == 0;
    if (element_expected) {
      if (t.kind == Tk::kNum) {
        numbers.push_back(t);
      } else if (t.kind == Tk::kMonth && month_name == 0) {
        month_name = t.value;
      } else {
        return false;
      }
    } else {
      if (t.kind != Tk::kSep) return false;
      if (numeric_sep == 0) numeric_sep = t.sep;
      if (t.sep != numeric_sep) uniform = false;
    }
  }
  if (tokens.size() % 2 == 0) return false;  // ends with a separator

  if (month_name != 0) {
    parts.month = month_name;
    if (numbers.size() == 1) {
      if (IsYearLike(numbers[0])) {
        parts.year = FullYear(numbers[0]);
        parts.day = 1;
      } else {
        parts.year = CurrentYear();
        parts.day = numbers[0].value;
      }
      return true;
    }
    if (numbers.size() != 2) return false;
    // "Oct 12, 2009", "12 October 2009"; a year-like number is the year wherever it stands.
    size_t year_index = IsYearLike(numbers[0]) && !IsYearLike(numbers[1]) ? 0 : 1;
    parts.year = FullYear(numbers[year_index]);
    parts.day = numbers[1 - year_index].value;
    return true;
  }

  // Numbers only: one kind of separator, "-" or "/".
  if (!uniform || (numeric_sep != '-' && numeric_sep != '/')) return false;
  if (numbers.size() == 3) {
    const Token &a = numbers[0], &b = numbers[1], &c = numbers[2];
    if (!IsYearLike(a) && IsYearLike(c)) {  // 10/12/2009
      parts.year = FullYear(c);
      parts.month = a.value;
      parts.day = b.value;
      SwapWhenMonthIsDay(parts);
    } else {  // the host's own order: year, month, day
      parts.year = FullYear(a);
      parts.month = b.value;
      parts.day = c.value;
    }
    return true;
  }
  if (numbers.size() == 2) {
    const Token &a = numbers[0], &b = numbers[1];
    if (IsYearLike(a)) {  // 2009-10
      parts.year = FullYear(a);
      parts.month = b.value;
      parts.day = 1;
    } else if (IsYearLike(b)) {  // 10/2009
      parts.year = FullYear(b);
      parts.month = a.value;
      parts.day = 1;
    } else {  // 10-12: month and day of this year
      parts.year = CurrentYear();
      parts.month = a.value;
      parts.day = b.value;
      SwapWhenMonthIsDay(parts);
    }
    return true;
  }
  return false;  // a lone number is not a date
}

}  // namespace

bool IsValidDateSerial(double serial) {
  return std::isfinite(serial) && serial > kMinDateSerial - 1 && serial < kMaxDateSerial + 1;
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  int64_t m0 = month - 1;
  int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  year += carry;
  m0 -= carry * 12;
  return UnixDays(year, static_cast<unsigned>(m0 + 1), 1) - kUnixDaysOfDayZero + (day - 1);
}

std::optional<double> SerialFromParts(const DateParts& p) {
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59) {
    return std::nullopt;
  }
  double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day));
  double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  return days < 0 ? days - time : days + time;
}

DateParts SplitSerial(double serial) {
  double whole = std::trunc(serial);
  int64_t day = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(std::fabs(serial - whole) * 86400.0);
  if (seconds >= 86400) {  // rounds up to the next midnight
    ++day;
    seconds = 0;
  }
  DateParts p;
  CivilFromUnixDays(day + kUnixDaysOfDayZero, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

double Now() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
  return SerialFromParts(p).value_or(0);
}

std::optional<int64_t> EpochSecondsOfLocalParts(const DateParts& parts) {
  struct tm local {};
  local.tm_year = parts.year - 1900;
  local.tm_mon = parts.month - 1;
  local.tm_mday = parts.day;
  local.tm_hour = parts.hour;
  local.tm_min = parts.minute;
  local.tm_sec = parts.second;
  local.tm_isdst = -1;
  time_t seconds = mktime(&local);
  // -1 is also the last second of 1969, which mktime leaves in that year.
  if (seconds == static_cast<time_t>(-1) && local.tm_year != 69) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

std::optional<double> LocalSerialOfEpochSeconds(int64_t seconds) {
  time_t when = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&when, &local)) return std::nullopt;
  return SerialFromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec});
}

std::optional<double> ParseDateText(std::string_view text) {
  size_t b = 0, e = text.size();
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  if (b == e) return std::nullopt;

  std::vector<Token> tokens;
  tokens.reserve(12);
  if (!Tokenize(text.substr(b, e - b), tokens)) return std::nullopt;
  DateParts parts;
  size_t before = tokens.size();
  if (!ExtractTime(tokens, parts)) return std::nullopt;
  bool has_time = tokens.size() != before;
  if (tokens.empty()) {
    if (!has_time) return std::nullopt;
  } else if (!ReadDate(tokens, parts)) {
    return std::nullopt;
  }
  return SerialFromParts(parts);
}

std::string FormatDateText(double serial) {
  DateParts p = SplitSerial(serial);
  bool day_zero = p.year == 1899 && p.month == 12 && p.day == 30;
  bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  std::string out;
  out.reserve(20);
  // Numbers go through a local buffer rather than a string each: list pages format a date per row.
  auto number = [&out](int v) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  };
  auto two = [&out](int v) {
    const char digits[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    out.append(digits, 2);
  };
  if (!day_zero) {
    number(p.year);
    out += '-';
    number(p.month);
    out += '-';
    number(p.day);
    if (midnight) return out;
    out += ' ';
  }
  number(p.hour);
  out += ':';
  two(p.minute);
  out += ':';
  two(p.second);
  return out;
}

}  // namespace vrel
