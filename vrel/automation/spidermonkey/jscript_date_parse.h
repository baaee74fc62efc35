// Dates in the forms JScript's Date.parse reads, for the ones the engine's parser does not:
//   - short dates month/day/year, with "/" or "-": "7/20/2009", "7-20-09 8:00 PM";
//   - long dates with a month's name (two letters or more; "Ju" is July) and the day and year in
//     any order: "20 July 2009", "2009 Jul 20", "Tuesday, July 20, 2009";
//   - times as hours, minutes and seconds with colons ("10:", "10:11", "10:11:12"), "AM"/"PM";
//   - "UTC" and "GMT", the zones of North America (EST, EDT, CST, ... PDT), and offsets "+0800",
//     "-03:00", "UTC+8"; without any, the host's local time;
//   - text in parentheses (nested) is a comment; commas and spaces separate.
// Two-digit years are 19xx. A day of the week is ignored. A date with two years or two months,
// or "PM" after 12 o'clock, is not read.
#pragma once

#include <optional>
#include <string_view>

namespace vrel::js {

// The time value (milliseconds since 1970 in universal time) of `text`; nullopt when it is not a
// date JScript reads.
std::optional<double> ParseJscriptDate(std::string_view text);

}  // namespace vrel::js
