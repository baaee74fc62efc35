// Assignment to a call, JScript's way of setting a default member (`Session("x") = 5`): the page
// compiler turns the call into a reference (jscript_default_put.h), made by the globals defined
// here. Reading the reference's `v` makes the call; assigning to it puts the value through the
// default member of the object called, or through the member named (Session.Contents("k") = v),
// with the call's arguments, as the classic host's put with arguments does: to the member when it
// takes assignments, else to the default member of what the member reads (rs("title") = t goes to
// the field). A callee that is no host object raises JScript's 5003 "Cannot assign to a function
// result".
#pragma once

#include <jsapi.h>

namespace vrel::js {

// Throws when the engine cannot define them.
void DefineDefaultPut(JSContext* cx, JS::HandleObject global);

}  // namespace vrel::js
