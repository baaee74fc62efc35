#include "vrel/base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vrel {
namespace {

// Shortest text of `value` rounded to `precision` significant digits. std::to_chars rounds the exact
// binary value correctly, so the digits are the ones the classic host shows.
std::string FormatFloating(double value, int precision) {
  if (std::isnan(value)) return "-1.#IND";
  if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
  if (value == 0) return "0";  // also -0

  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  // buf holds [-]d[.ddd]e(+|-)xx
  const char* p = buf;
  const char* end = res.ptr;
  bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  int count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  // The exponent: "e", a sign, digits (the buffer is not terminated).
  bool negative_exponent = p + 1 < end && p[1] == '-';
  int exponent = 0;
  for (const char* q = p + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
  if (negative_exponent) exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0') --count;

  std::string out;
  out.reserve(count + 8);
  if (negative) out.push_back('-');
  if (exponent >= precision || exponent < -4) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits + 1, count - 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    char ebuf[8];
    auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, magnitude);
    out.append(ebuf, er.ptr);
  } else if (exponent >= 0) {
    int integer_digits = exponent + 1;
    if (count <= integer_digits) {
      out.append(digits, count);
      out.append(integer_digits - count, '0');
    } else {
      out.append(digits, integer_digits);
      out.push_back('.');
      out.append(digits + integer_digits, count - integer_digits);
    }
  } else {
    out.append("0.");
    out.append(-exponent - 1, '0');
    out.append(digits, count);
  }
  return out;
}

}  // namespace

std::string FormatDouble(double value) {
  // A whole number below 10^15 has at most 15 digits, all shown as they are: the common case
  // (counts, page numbers, ids read as doubles) needs no rounding to significant digits.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return FormatInteger(static_cast<int64_t>(value));
  return FormatFloating(value, 15);
}

std::string FormatSingle(float value) { return FormatFloating(static_cast<double>(value), 7); }

std::string FormatCurrency(int64_t scaled) {
  // Unsigned arithmetic keeps the most negative value representable.
  uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out;
  if (scaled < 0) out.push_back('-');
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude / 10000);
  out.append(buf, res.ptr);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    char frac[4];
    for (int i = 3; i >= 0; --i) {
      frac[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    int len = 4;
    while (frac[len - 1] == '0') --len;
    out.push_back('.');
    out.append(frac, len);
  }
  return out;
}

std::string FormatInteger(int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace vrel
