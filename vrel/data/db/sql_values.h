// Column values as the drivers hand them to the library: dates read from the text forms databases
// write, the one form dates are written in on SQLite, and binary values as Byte arrays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.fraction]", "hh:mm:ss", an ISO "T" between date and time, and
// the host's own forms ("2009-1-5 8:03:09"). nullopt for other text and for the zero date
// "0000-00-00" that MySQL writes for a missing date.
std::optional<double> DateSerialFromSqlText(std::string_view text);

// "yyyy-mm-dd hh:nn:ss", the form SQLite's datetime() writes: as text it sorts and compares as the
// dates do. A time without a date is on day 0, 1899-12-30, as in Jet. The serial must be a valid date.
std::string SortableDateText(double serial);

// The text between the "#" of a Jet date literal: the host's forms ("2009-1-5", "2009/1/5 8:03:09",
// "8:03 PM") and Jet's own month-first form ("1/5/2009", "1/5/09 8:03:09"; day-first when the first
// number cannot be a month). nullopt when it is not a date.
std::optional<double> ParseJetDateLiteral(std::string_view text);

// A one-dimensional Byte array, indexed from 0.
Variant ByteArrayValue(const void* data, size_t size);

// Whether a declared column type names a date, a Boolean or a currency column.
bool IsDateTypeName(std::string_view declared);
bool IsBooleanTypeName(std::string_view declared);
bool IsCurrencyTypeName(std::string_view declared);

}  // namespace vrel
