#include "vrel/base/error.h"

namespace vrel {

ScriptError::ScriptError(int number, std::string description, std::string source)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)) {}

std::string ErrorDescription(int number) {
  switch (number) {
    case err::kInvalidCall: return "Invalid procedure call or argument";
    case err::kOverflow: return "Overflow";
    case err::kOutOfMemory: return "Out of memory";
    case err::kOutOfStackSpace: return "Out of stack space";
    case err::kSubscriptOutOfRange: return "Subscript out of range";
    case err::kDivisionByZero: return "Division by zero";
    case err::kFileNotFound: return "File not found";
    case err::kFileAlreadyExists: return "File already exists";
    case err::kPermissionDenied: return "Permission denied";
    case err::kPathNotFound: return "Path not found";
    case err::kTypeMismatch: return "Type mismatch";
    case err::kInvalidUseOfNull: return "Invalid use of Null";
    case err::kObjectRequired: return "Object required";
    case err::kCannotCreateObject: return "ActiveX component can't create object";
    case err::kNoSuchMember: return "Object doesn't support this property or method";
    case err::kWrongArgumentCount: return "Wrong number of arguments or invalid property assignment";
    case err::kScriptSyntax: return "Syntax error";
    case err::kDuplicateKey: return "This key is already associated with an element of this collection";
    case err::kSyntax: return "Syntax error in regular expression";
    default: return "Unknown runtime error";
  }
}

void Raise(int number) { throw ScriptError(number, ErrorDescription(number)); }
void Raise(int number, const std::string& description) { throw ScriptError(number, description); }

}  // namespace vrel
