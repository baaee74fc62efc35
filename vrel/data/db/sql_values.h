// Column values as the drivers hand them to the library: dates read from the text forms databases
// write, and binary values as Byte arrays.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.fraction]", "hh:mm:ss", an ISO "T" between date and time, and
// the host's own forms ("2009-1-5 8:03:09"). nullopt for other text and for the zero date
// "0000-00-00" that MySQL writes for a missing date.
std::optional<double> DateSerialFromSqlText(std::string_view text);

// A one-dimensional Byte array, indexed from 0.
Variant ByteArrayValue(const void* data, size_t size);

// Whether a declared column type names a date, a Boolean or a currency column.
bool IsDateTypeName(std::string_view declared);
bool IsBooleanTypeName(std::string_view declared);
bool IsCurrencyTypeName(std::string_view declared);

}  // namespace vrel
