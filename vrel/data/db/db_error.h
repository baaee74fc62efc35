// The errors of the database objects, with the numbers page scripts know from ADO.
//
// Statement and connection failures carry the driver's own text as their description; the rest
// carry the classic ADO wording.
#pragma once

#include <string>

namespace vrel::db_err {

inline constexpr int kBadArgument = 3001;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kNotSupported = 3251;
inline constexpr int kItemNotFound = 3265;
inline constexpr int kObjectClosed = 3704;
inline constexpr int kObjectOpen = 3705;
inline constexpr int kOpenFailed = -2147467259;    // 0x80004005, the provider's unspecified error
inline constexpr int kStatementFailed = -2147217900;  // 0x80040E14, errors in the command text
inline constexpr int kDatabaseExists = -2147217897;   // 0x80040E17

// Throws ScriptError with the number and its ADO description.
[[noreturn]] void Raise(int number);
// Throws ScriptError with the number and the given text.
[[noreturn]] void Raise(int number, const std::string& description);

}  // namespace vrel::db_err
