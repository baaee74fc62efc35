/*
 * Turns database date text into date serials and back, wraps bytes as a Variant array and
 * classifies declared column types. DateSerialFromSqlText() tries the strict ReadSqlForm() first
 * and leaves other text to ParseDateText(). ParseJetDateLiteral() instead turns a month-first date
 * into year-first text before the same parser sees it. The small readers move a shared index past
 * what they consumed, even when they fail, so a caller that tries another form must reset it.
 */
#include "vrel/data/db/sql_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

// Reads digits at s[i...]; false when there is none.
bool ReadNumber(std::string_view s, size_t& i, int& value, size_t max_digits) {
  // Digits beyond the limit stay unread for the caller's next check to meet. Callers pass at most
  // 4, so the int cannot overflow.
  size_t start = i;
  value = 0;
  while (i < s.size() && i - start < max_digits && std::isdigit(static_cast<unsigned char>(s[i]))) {
    value = value * 10 + (s[i++] - '0');
  }
  return i > start;
}

bool ReadTime(std::string_view s, size_t& i, DateParts& parts) {
  if (!ReadNumber(s, i, parts.hour, 2) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadNumber(s, i, parts.minute, 2)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadNumber(s, i, parts.second, 2)) return false;
    if (i < s.size() && s[i] == '.') {
      // Fractions of a second are dropped: dates hold whole seconds.
      ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  return true;
}

std::optional<double> ReadSqlForm(std::string_view s) {
  DateParts parts;
  size_t i = 0;
  bool has_date = false;
  int year = 0;
  size_t year_start = i;
  // Four digits and a dash mean a date; "12:30" stops after two digits and is read again from 0 as
  // a time.
  if (ReadNumber(s, i, year, 4) && i - year_start == 4 && i < s.size() && s[i] == '-') {
    has_date = true;
    parts.year = year;
    ++i;
    if (!ReadNumber(s, i, parts.month, 2) || i >= s.size() || s[i] != '-') return std::nullopt;
    ++i;
    if (!ReadNumber(s, i, parts.day, 2)) return std::nullopt;
    if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
      ++i;
      if (!ReadTime(s, i, parts)) return std::nullopt;
    }
  } else {
    i = 0;
    if (!ReadTime(s, i, parts)) return std::nullopt;
  }
  // Leftover text refuses the whole: "8:03 PM" stops before the blank, so DateSerialFromSqlText()
  // hands it to ParseDateText().
  if (i != s.size()) return std::nullopt;
  if (has_date && parts.year == 0 && parts.month == 0 && parts.day == 0) return std::nullopt;
  return SerialFromParts(parts);
}

// "m/d/yy" or "m/d/yyyy" as the first word of a Jet date literal, rewritten as "yyyy-m-d".
std::optional<std::string> MonthFirstDate(std::string_view word) {
  int numbers[3] = {};
  size_t digits[3] = {};
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    size_t start = i;
    if (!ReadNumber(word, i, numbers[k], 4)) return std::nullopt;
    digits[k] = i - start;
    // The test itself consumes the slash, which is required after the first two numbers but not
    // after the third.
    if (k < 2 && (i >= word.size() || word[i++] != '/')) return std::nullopt;
  }
  if (i != word.size() || digits[0] > 2 || digits[1] > 2 || (digits[2] != 2 && digits[2] != 4)) return std::nullopt;
  int month = numbers[0], day = numbers[1], year = numbers[2];
  // "25/12/09" becomes month 12, day 25 and so "2009-12-25"; when both numbers are 12 or less, the
  // first stays the month.
  if (month > 12 && day <= 12) std::swap(month, day);
  if (digits[2] == 2) year += year < 30 ? 2000 : 1900;  // Jet's window: 1930 to 2029
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

// Only the declared type is lowered, so the word must be given in lower case.
bool Contains(std::string_view declared, std::string_view word) {
  return LCase(declared).find(word) != std::string::npos;
}

}  // namespace

std::optional<double> DateSerialFromSqlText(std::string_view text) {
  if (auto serial = ReadSqlForm(text)) return serial;
  // ReadSqlForm() has already refused the zero date, with or without a time; this keeps it from
  // ParseDateText().
  if (text.starts_with("0000-00-00")) return std::nullopt;
  return ParseDateText(text);
}

std::string SortableDateText(double serial) {
  DateParts p = SplitSerial(serial);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return text;
}

std::optional<double> ParseJetDateLiteral(std::string_view text) {
  std::string trimmed = Trim(text);
  std::string_view rest = trimmed;
  size_t blank = rest.find(' ');
  // Without a blank, substr(0, npos) takes the whole text. "1/5/09 8:03:09" becomes "2009-1-5
  // 8:03:09", as the rest keeps its leading blank.
  if (auto date = MonthFirstDate(rest.substr(0, blank))) {
    return ParseDateText(*date + (blank == std::string_view::npos ? "" : std::string(rest.substr(blank))));
  }
  return ParseDateText(trimmed);
}

Variant ByteArrayValue(const void* data, size_t size) {
  std::vector<Variant> bytes;
  bytes.reserve(size);
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes.push_back(Variant::Byte(p[i]));
  return Variant(VariantArray(std::move(bytes)));
}

bool IsDateTypeName(std::string_view declared) {
  // Matching inside the name covers "datetime" and "timestamp" alike.
  return Contains(declared, "date") || Contains(declared, "time");
}

bool IsBooleanTypeName(std::string_view declared) {
  std::string lower = LCase(Trim(declared));
  // The prefixes with a blank or parenthesis admit "bit(1)" but not a longer word such as
  // "bitmap".
  return lower == "bit" || lower == "yesno" || lower == "boolean" || lower == "bool" || lower == "logical" ||
         lower.starts_with("bit ") || lower.starts_with("bit(");
}

bool IsCurrencyTypeName(std::string_view declared) {
  std::string lower = LCase(Trim(declared));
  return lower.starts_with("money") || lower.starts_with("currency") || lower.starts_with("smallmoney");
}

}  // namespace vrel
