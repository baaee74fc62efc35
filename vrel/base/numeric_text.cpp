#include "vrel/base/numeric_text.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace vrel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the currency sign at `i`, or 0.
size_t CurrencySignAt(std::string_view s, size_t i) {
  constexpr std::string_view kYen = "\xC2\xA5";          // U+00A5
  constexpr std::string_view kFullWidthYen = "\xEF\xBF\xA5";  // U+FFE5
  std::string_view rest = s.substr(i);
  if (rest.starts_with(kYen)) return kYen.size();
  if (rest.starts_with(kFullWidthYen)) return kFullWidthYen.size();
  return 0;
}

NumericTextResult Number(double value) { return {NumericTextStatus::kNumber, value}; }
constexpr NumericTextResult kNotNumeric{NumericTextStatus::kNotNumeric, 0};
constexpr NumericTextResult kOverflow{NumericTextStatus::kOverflow, 0};

NumericTextResult ScanRadix(std::string_view digits, unsigned radix) {
  if (digits.empty()) return kNotNumeric;
  uint64_t value = 0;
  bool too_large = false;
  for (char c : digits) {
    unsigned d;
    if (IsDigit(c)) {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return kNotNumeric;
    }
    if (d >= radix) return kNotNumeric;
    if (!too_large) {
      value = value * radix + d;
      too_large = value > 0xFFFFFFFFu;
    }
  }
  if (too_large) return kOverflow;
  // The width of the value decides how its top bit is read, as for the host's literals.
  if (value <= 0xFFFF) return Number(static_cast<int16_t>(static_cast<uint16_t>(value)));
  return Number(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// Decimal exponent of the leading significant digit of a plain number text (digits, ".", "e"),
// used only to tell underflow from overflow when the value is out of range.
long LeadingExponent(std::string_view num) {
  size_t e = num.find('e');
  std::string_view mantissa = num.substr(0, e);
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view ex = num.substr(e + 1);
    bool negative = !ex.empty() && ex[0] == '-';
    if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.remove_prefix(1);
    for (char c : ex) {
      exponent = exponent * 10 + (c - '0');
      if (exponent > 1000000) break;
    }
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) return exponent + static_cast<long>(whole.size() - first) - 1;
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  size_t nz = fraction.find_first_not_of('0');
  return exponent - static_cast<long>(nz) - 1;
}

}  // namespace

NumericTextResult ScanNumericText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  std::string_view s = text.substr(b, e - b);
  const size_t n = s.size();
  if (n == 0) return kNotNumeric;

  if (s[0] == '&' && n >= 2) {
    if (s[1] == 'H' || s[1] == 'h') return ScanRadix(s.substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return ScanRadix(s.substr(2), 8);
    return kNotNumeric;
  }

  size_t i = 0;
  bool has_sign = false, negative = false, has_currency = false, paren = false;
  for (;;) {
    if (i < n && (s[i] == '+' || s[i] == '-') && !has_sign && !paren) {
      has_sign = true;
      negative = s[i] == '-';
      ++i;
    } else if (size_t k = has_currency ? 0 : CurrencySignAt(s, i)) {
      has_currency = true;
      i += k;
    } else if (i < n && s[i] == '(' && !paren && !has_sign) {
      paren = true;
      ++i;
    } else {
      break;
    }
    while (i < n && IsSpace(s[i])) ++i;
  }

  // The plain number, without separators, for std::from_chars (which ignores the locale).
  std::string num;
  num.reserve(n);
  bool whole_digits = false, fraction_digits = false;
  while (i < n) {
    if (IsDigit(s[i])) {
      num.push_back(s[i++]);
      whole_digits = true;
    } else if (s[i] == ',' && whole_digits && i + 1 < n && IsDigit(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i < n && s[i] == '.') {
    num.push_back('.');
    ++i;
    while (i < n && IsDigit(s[i])) {
      num.push_back(s[i++]);
      fraction_digits = true;
    }
  }
  if (!whole_digits && !fraction_digits) return kNotNumeric;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    num.push_back('e');
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    if (i >= n || !IsDigit(s[i])) return kNotNumeric;
    while (i < n && IsDigit(s[i])) num.push_back(s[i++]);
  }

  while (i < n && IsSpace(s[i])) ++i;
  if (size_t k = has_currency ? 0 : CurrencySignAt(s, i)) {
    i += k;
    while (i < n && IsSpace(s[i])) ++i;
  }
  if (paren) {
    if (i >= n || s[i] != ')') return kNotNumeric;
    ++i;
  }
  if (i != n) return kNotNumeric;

  double value = 0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    if (LeadingExponent(num) > 0) return kOverflow;
    value = 0;  // too small for a Double
  } else if (res.ec != std::errc() || res.ptr != num.data() + num.size()) {
    return kNotNumeric;
  }
  if (value == 0) return Number(0);  // no negative zero
  return Number(negative || paren ? -value : value);
}

std::optional<double> ParseNumericText(std::string_view text) {
  NumericTextResult r = ScanNumericText(text);
  if (r.status != NumericTextStatus::kNumber) return std::nullopt;
  return r.value;
}

}  // namespace vrel
