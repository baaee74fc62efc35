#include "vrel/data/db/sql_values.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "vrel/base/date_value.h"
#include "vrel/base/text.h"
#include "vrel/base/variant_array.h"

namespace vrel {
namespace {

// Reads digits at s[i...]; false when there is none.
bool ReadNumber(std::string_view s, size_t& i, int& value, size_t max_digits) {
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
  if (i != s.size()) return std::nullopt;
  if (has_date && parts.year == 0 && parts.month == 0 && parts.day == 0) return std::nullopt;
  return SerialFromParts(parts);
}

bool Contains(std::string_view declared, std::string_view word) {
  return LCase(declared).find(word) != std::string::npos;
}

}  // namespace

std::optional<double> DateSerialFromSqlText(std::string_view text) {
  if (auto serial = ReadSqlForm(text)) return serial;
  if (text.starts_with("0000-00-00")) return std::nullopt;
  return ParseDateText(text);
}

Variant ByteArrayValue(const void* data, size_t size) {
  std::vector<Variant> bytes;
  bytes.reserve(size);
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes.push_back(Variant::Byte(p[i]));
  return Variant(VariantArray(std::move(bytes)));
}

bool IsDateTypeName(std::string_view declared) {
  return Contains(declared, "date") || Contains(declared, "time");
}

bool IsBooleanTypeName(std::string_view declared) {
  std::string lower = LCase(Trim(declared));
  return lower == "bit" || lower == "yesno" || lower == "boolean" || lower == "bool" || lower == "logical" ||
         lower.starts_with("bit ") || lower.starts_with("bit(");
}

bool IsCurrencyTypeName(std::string_view declared) {
  std::string lower = LCase(Trim(declared));
  return lower.starts_with("money") || lower.starts_with("currency") || lower.starts_with("smallmoney");
}

}  // namespace vrel
