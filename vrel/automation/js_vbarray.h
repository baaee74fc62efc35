// The VBArray object: how the library's arrays reach scripts, as the classic host gave them.
//
//   var d = lib.Query("select ...");     // a rows array (column, row)
//   d.ubound(2); d.lbound(1); d.dimensions();
//   d.getItem(0, 3);                      // column 0 of row 3
//   d.toArray();                          // every element, the first index varying fastest
//   new VBArray(d)                        // accepted, as the classic scripts wrote it
// Indexes outside the bounds and a wrong number of them raise 9.
#pragma once

#include <duktape.h>

#include "vrel/base/variant.h"

namespace vrel::js {

// Pushes a VBArray holding `array` (a Variant of subtype Array; the elements are shared).
void PushVBArray(duk_context* ctx, const Variant& array);

// The array a VBArray object holds; null for any other value.
const Variant* VBArrayOf(duk_context* ctx, duk_idx_t index);

// Defines the VBArray constructor in the global environment of `ctx` and pushes its prototype.
void PushVBArrayPrototype(duk_context* ctx);

// The finalizer every VBArray carries, made once per heap.
void PushVBArrayFinalizer(duk_context* ctx);

}  // namespace vrel::js
