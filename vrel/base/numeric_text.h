// Numeric text: the texts that the host's conversion of a value to a number accepts.
//
// Accepted: spaces around the text; an optional leading sign; digits with an optional decimal point
// and an optional exponent ("e" or "E", optional sign, at least one digit); thousands separators ","
// between digits of the whole part; one currency sign "¥" or "￥" before or after the number (the
// dollar sign is not this host's currency sign and is refused); a negative number in parentheses
// "(12)"; hexadecimal "&H1F" and octal "&O17". A hexadecimal or octal value that fits in 16 bits is a
// signed 16-bit number ("&HFFFF" is -1); one that fits in 32 bits is a signed 32-bit number.
// Refused: the empty text, spaces only, a trailing sign, two signs, a sign together with parentheses.
#pragma once

#include <optional>
#include <string_view>

namespace vrel {

enum class NumericTextStatus { kNumber, kNotNumeric, kOverflow };

struct NumericTextResult {
  NumericTextStatus status = NumericTextStatus::kNotNumeric;
  double value = 0;
};

// Distinguishes a text that is not a number (type mismatch) from one whose value is too large for a
// Double or whose hexadecimal/octal value passes 32 bits (overflow). Values too small for a Double
// read as 0.
NumericTextResult ScanNumericText(std::string_view text);

// The value of numeric text; nullopt when the text is not numeric or overflows.
std::optional<double> ParseNumericText(std::string_view text);

}  // namespace vrel
