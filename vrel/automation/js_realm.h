// The global environment a page script runs in, fresh for every page run.
//
// Besides the language's own objects it holds Request, Response, Server, Session and Application;
// VBArray; ActiveXObject(progid), which creates a component as Server.CreateObject does; and
// ByRef(value), a box whose `value` a by-reference parameter writes back into:
//   var code = ByRef(""); lib.getstyle("title", code); code.value   // 11
// Errors carry `number` and `description` as the classic host's did. The engine's own Duktape
// object is not there: pages written for the classic host do not expect it.
#pragma once

#include <duktape.h>

#include "vrel/automation/js_engine.h"
#include "vrel/frame/host/object_context.h"

namespace vrel::js {

// Once per heap: what every page shares (the proxy handler, the finalizers).
void InstallHeapObjects(Engine& engine);

// Fills the global environment of the page thread `ctx` for the page run of `context`.
void PrepareRealm(duk_context* ctx, const ObjectContext& context);

// Pushes one of the objects the global environment keeps for the library: "Date" (the original
// constructor), "VBArray" (the prototype), "PropertyFunction", "valueOf", "toString".
void PushRealmValue(duk_context* ctx, const char* name);

// Pushes the realm's proxies by library object (see PushProxy) and returns true; pushes nothing
// and returns false outside a global environment this layer prepared.
bool PushRealmProxies(duk_context* ctx);

bool IsByRefBox(duk_context* ctx, duk_idx_t index);

}  // namespace vrel::js
