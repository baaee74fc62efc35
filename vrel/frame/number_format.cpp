#include "vrel/frame/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace vrel {

std::string FormatNumber(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  char buffer[400];
  // to_chars writes the same correctly rounded digits as printf's "%.*f", at a fraction of its
  // cost; printf stays for what to_chars does not take (a negative count, a text too long).
  std::string_view digits;
  const auto written =
      decimals >= 0 ? std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::fixed, decimals)
                    : std::to_chars_result{nullptr, std::errc::value_too_large};
  if (written.ec == std::errc()) {
    digits = std::string_view(buffer, written.ptr - buffer);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    digits = buffer;
  }
  const size_t point = std::min(digits.find('.'), digits.size());
  std::string out;
  out.reserve(digits.size() + point / 3 + 1);
  if (value < 0 && digits.find_first_not_of("0.") != std::string_view::npos) out += '-';
  for (size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  out.append(digits.substr(point));
  return out;
}

}  // namespace vrel
