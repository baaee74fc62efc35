// What page scripts of the classic host find on their errors: `number` (1002 for a syntax error,
// 5009 for a name not defined, 5007 for a wrong type, 0 for any other) and `description` (the
// message). Both are read through Error.prototype; assigning one makes it the error's own.
#pragma once

#include <jsapi.h>

namespace vrel::js {

// Puts them on the Error.prototype of the page's global; throws when the engine cannot.
void DefineErrorFields(JSContext* cx, JS::HandleObject global);

}  // namespace vrel::js
