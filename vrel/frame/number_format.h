// FormatNumber as the host writes it: a fixed number of decimals, "," between thousands, and a "0"
// before the decimal point of a number below one.
#pragma once

#include <string>

namespace vrel {

std::string FormatNumber(double value, int decimals);

}  // namespace vrel
