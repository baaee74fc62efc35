// The global a page script runs in, fresh for every page run.
//
// Besides the language's own objects it holds Request, Response, Server, Session and Application;
// JScript's own library (jscript_library.h), with ActiveXObject(progid), which creates a
// component as Server.CreateObject does; and ByRef(value), a box whose `value` a by-reference
// parameter writes back into:
//   var code = ByRef(""); lib.getstyle("title", code); code.value   // 11
// Errors carry `number` and `description` as the classic host's did (error_fields.h).
#pragma once

#include <jsapi.h>

#include "vrel/automation/spidermonkey/engine.h"
#include "vrel/frame/host/object_context.h"

namespace vrel::js {

// Fills the page's global for the page run of `context`; throws when the engine cannot.
void PrepareRealm(JSContext* cx, JS::HandleObject global, const ObjectContext& context);

bool IsByRefBox(JSObject* object);

}  // namespace vrel::js
