// Text form of numbers, as the classic host prints them when it converts a number to text.
//
// Doubles keep up to 15 significant digits and Singles up to 7; trailing zeros are dropped, and the
// exponent form ("1E+20", "1.5E-07") is used when the decimal exponent reaches the precision or falls
// below -4. Currency keeps up to 4 decimals and never uses an exponent.
#pragma once

#include <cstdint>
#include <string>

namespace vrel {

std::string FormatDouble(double value);
std::string FormatSingle(float value);
// `scaled` is the currency value times 10000, as a Currency Variant holds it.
std::string FormatCurrency(int64_t scaled);
std::string FormatInteger(int64_t value);

}  // namespace vrel
