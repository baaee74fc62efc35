// Errors raised to the calling script, and the signal that a page has ended.
//
// ScriptError carries the classic automation error number and description, so a page script sees
// the same number it would have seen from the original host (13 type mismatch, 6 overflow, ...).
#pragma once

#include <stdexcept>
#include <string>

namespace vrel {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int number, std::string description, std::string source = "");

  int number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }

 private:
  int number_;
  std::string description_;
  std::string source_;
};

// The classic errors, with their standard descriptions.
namespace err {
inline constexpr int kInvalidCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStackSpace = 28;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInvalidUseOfNull = 94;
inline constexpr int kObjectRequired = 424;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kNoSuchMember = 438;
inline constexpr int kWrongArgumentCount = 450;
inline constexpr int kDuplicateKey = 457;
inline constexpr int kScriptSyntax = 1002;  // page-script syntax error
inline constexpr int kSyntax = 5017;        // regular-expression syntax error
}  // namespace err

// Standard description of a classic error number ("Type mismatch", "Overflow", ...).
std::string ErrorDescription(int number);

// Throws ScriptError(number, ErrorDescription(number)).
[[noreturn]] void Raise(int number);
[[noreturn]] void Raise(int number, const std::string& description);

// Thrown when control would return to a page after the page has ended (Die, Alert, Go,
// Response.End). The host catches it; a page that has ended never runs another statement.
class PageEnd {};

}  // namespace vrel
