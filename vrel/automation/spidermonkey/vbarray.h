// The VBArray object: how the library's arrays reach scripts, as the classic host gave them.
//
//   var d = lib.Query("select ...");     // a rows array (column, row)
//   d.ubound(2); d.lbound(1); d.dimensions();
//   d.getItem(0, 3);                      // column 0 of row 3
//   d.toArray();                          // every element, the first index varying fastest
//   new VBArray(d)                        // accepted, as the classic scripts wrote it
// Indexes outside the bounds and a wrong number of them raise 9.
#pragma once

#include <jsapi.h>

#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/base/variant.h"

namespace vrel::js {

// A VBArray holding `array` (a Variant of subtype Array; the elements are shared); throws when
// the engine cannot make one.
JSObject* NewVBArray(JSContext* cx, const Variant& array);

// The array a VBArray object holds; null for any other object.
const Variant* VBArrayOf(JSObject* object);

// The VBArray constructor of the running page, sharing the prototype of its VBArrays.
JSObject* NewVBArrayConstructor(JSContext* cx);

}  // namespace vrel::js
