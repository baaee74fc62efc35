// Values across the engine's boundary, both ways.
//
//   script                          library
//   undefined                  <->  Empty
//   null                       <->  Null (Nothing reaches scripts as null too)
//   true, false                <->  Boolean
//   a whole number in 32 bits   ->  Long; any other number -> Double
//   number                     <-   Integer, Long, Byte, Single, Double, Currency
//   string (CESU-8)            <->  String (UTF-8), see cesu8.h
//   Date (local time)          <->  Date
//   VBArray object             <->  Array (a script Array or typed array becomes a 0-based array)
//   object proxy               <->  Object (see js_proxy.h)
//   other object or function    ->  a ScriptObject (see js_script_object.h)
// A ByRef box passes its value. Conversions that cannot be made raise ScriptError (13; 28 for an
// array that holds itself).
#pragma once

#include <duktape.h>

#include "vrel/base/variant.h"

namespace vrel::js {

Variant ToVariant(duk_context* ctx, duk_idx_t index);
void PushVariant(duk_context* ctx, const Variant& value);

}  // namespace vrel::js
