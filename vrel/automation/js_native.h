// C functions for the engine, written in C++.
//
//   duk_push_c_function(ctx, Native<MyFunction>, nargs);
//
// MyFunction may throw: ScriptError becomes a script error with number, description and message;
// PageEnd ends the page (every later native call and catch clause throws again, and the page stops
// silently); an error a call back into script threw is thrown again as the same value. The throw
// happens in Native's own frame, after every C++ frame of MyFunction is gone.
#pragma once

#include "vrel/automation/js_engine.h"

namespace vrel::js {

using NativeFunction = duk_ret_t (*)(duk_context*);

inline constexpr duk_ret_t kNativeThrows = -1000;

// Runs `impl`; on an exception records it in the engine and pushes the value to throw, returning
// kNativeThrows. With `after_end` false a page that has ended makes the call throw at once.
duk_ret_t RunNative(duk_context* ctx, NativeFunction impl, bool after_end);

template <NativeFunction Impl>
duk_ret_t Native(duk_context* ctx) {
  duk_ret_t rc = RunNative(ctx, Impl, false);
  return rc == kNativeThrows ? duk_throw(ctx) : rc;
}

// For finalizers: they run after the page has ended too, and never throw.
template <NativeFunction Impl>
duk_ret_t Finalizer(duk_context* ctx) {
  RunNative(ctx, Impl, true);
  return 0;
}

}  // namespace vrel::js
