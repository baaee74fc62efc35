// Values across the engine's boundary, both ways.
//
//   script                          library
//   undefined                  <->  Empty
//   null                       <->  Null (Nothing reaches scripts as null too)
//   true, false                <->  Boolean
//   a whole number in 32 bits   ->  Long; any other number -> Double
//   number                     <-   Integer, Long, Byte, Single, Double, Currency
//   string                     <->  String (UTF-8), see text.h
//   Date (local time)          <->  Date
//   VBArray object             <->  Array (a script Array or typed array becomes a 0-based array)
//   object proxy               <->  Object (see proxy.h); a proxy of a ValueObject (a field)
//                                    passes its value
//   other object or function    ->  a ScriptObject (see script_object.h)
// A ByRef box passes its value. Conversions that cannot be made raise ScriptError (13; 28 for an
// array that holds itself); an error a script getter throws on the way is thrown again.
#pragma once

#include <jsapi.h>

#include "vrel/base/variant.h"

namespace vrel::js {

Variant ToVariant(JSContext* cx, JS::HandleValue value);
void ToScriptValue(JSContext* cx, const Variant& value, JS::MutableHandleValue out);

}  // namespace vrel::js
