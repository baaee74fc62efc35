// What page scripts of the classic host find on their errors: `number`, in JScript's form (the
// facility 0x800A and the error's code as one negative 32-bit number, so that `e.number & 0xFFFF`
// is the code: -2146823281 for 5007 "Object expected"), and `description`. An error the engine
// raised gets the code and text JScript gives for the same fault ("'x' is undefined" for a name
// not defined, 5009); any other error keeps its message, with a code by its name (5007 for a
// TypeError, 5009 for a ReferenceError, 1002 for a SyntaxError) or 0. Both are read through
// Error.prototype; assigning one makes it the error's own. The page's Error takes JScript's
// arguments too: new Error(number, description).
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vrel::js {

// The code as JScript's number: 0x800A0000 | code for a code of 1 to 65535, else the code itself.
int32_t JscriptNumber(int code);
// The code a number stands for: its low 16 bits when it is in JScript's form, else the number.
int JscriptCode(double number);

struct JscriptError {
  int code = 0;             // 0: none known
  std::string description;  // JScript's text, or the message as it was
};

// What JScript says for an error with this name ("TypeError") and engine message.
JscriptError JscriptErrorOf(std::string_view name, std::string_view message);

// The same for a thrown value: its name and message read without running script getters' errors.
JscriptError JscriptErrorOf(JSContext* cx, JS::HandleObject error);

// Puts them on the Error.prototype of the page's global, and JScript's Error on the global;
// throws when the engine cannot.
void DefineErrorFields(JSContext* cx, JS::HandleObject global);

// Throws a TypeError with JScript's number for `code` and `description` as a script error, for
// natives of JScript's own objects.
[[noreturn]] void RaiseJscriptError(JSContext* cx, int code, const std::string& description);

}  // namespace vrel::js
