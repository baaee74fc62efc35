// The fifteen named validation patterns that Check knows ("username", "email", "qq", "ip", ...).
//
// Each is a regular expression of the library's dialect, run with IgnoreCase on. A name is matched
// exactly against the lower-case form of the caller's text: no trimming.
#pragma once

#include <string_view>

namespace vrel {

// The pattern of a lower-case name; nullptr when the name is none of the fifteen.
const char* NamedValidationPattern(std::string_view lower_case_name);

}  // namespace vrel
