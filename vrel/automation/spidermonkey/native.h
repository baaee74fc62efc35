// Native functions for the engine, written in C++.
//
//   JS_NewFunction(cx, Native<MyFunction>, nargs, 0, "name");
//   void MyFunction(JSContext* cx, JS::CallArgs& args);   // sets args.rval() or leaves undefined
//
// MyFunction may throw: ScriptError becomes a script error with number, description and message;
// PageEnd ends the page (the script stops, and every later native call stops it again); an error
// a call back into script threw is thrown again as the same value. Guarded does the same for the
// engine's other callbacks (proxy traps, finalizers excepted).
#pragma once

#include <js/CallArgs.h>
#include <jsapi.h>

#include "vrel/automation/spidermonkey/engine.h"

namespace vrel::js {

using NativeImpl = void (*)(JSContext*, JS::CallArgs&);

// True when the page has ended and a native call must stop the script instead of running.
bool PageStops(JSContext* cx);
// Makes the exception being handled the engine's pending error, or stops the page; returns false.
bool ReportCurrentException(JSContext* cx);
// Makes a new error with `number` and `description` (UTF-8) the pending error.
void SetPendingError(JSContext* cx, int number, const std::string& description);

template <class Body>
bool Guarded(JSContext* cx, Body&& body) {
  if (PageStops(cx)) return false;
  try {
    body();
    return true;
  } catch (...) {
    return ReportCurrentException(cx);
  }
}

template <NativeImpl Impl>
bool Native(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return Guarded(cx, [&] { Impl(cx, args); });
}

}  // namespace vrel::js
