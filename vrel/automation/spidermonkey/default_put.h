// Assignment to a call, JScript's way of setting a default member (`Session("x") = 5`): the page
// compiler turns it into a call of a global function that puts the value through the default
// member of the object called.
#pragma once

#include <jsapi.h>

namespace vrel::js {

// Throws when the engine cannot define it.
void DefineDefaultPut(JSContext* cx, JS::HandleObject global);

}  // namespace vrel::js
