// The parts of JScript's own library that legacy pages rely on and the engine lacks or gives
// differently, on each page's global:
//   ScriptEngine() "JScript", ScriptEngineMajorVersion() 5, ScriptEngineMinorVersion() 8,
//   ScriptEngineBuildVersion() 16385 (JScript 5.8 as Windows 7 and Server 2008 R2 ship it);
//   CollectGarbage() (the engine collects on its own: nothing to do); Enumerator (enumerator.h);
//   VBArray (vbarray.h); JScript's Date (jscript_dates.h).
// A page pays for none of them until it names one: the functions live on an object between the
// global and Object.prototype that makes each when a name of the global is first looked up.
#pragma once

#include <jsapi.h>

namespace vrel::js {

// Also makes the host's own `host_functions` (a JS_FS_END-terminated static table) on first use.
// Throws when the engine cannot define them.
void DefineJscriptLibrary(JSContext* cx, JS::HandleObject global, const JSFunctionSpec* host_functions);

}  // namespace vrel::js
