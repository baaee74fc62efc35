// The parts of JScript's own library that legacy pages rely on and the engine lacks or gives
// differently, defined on each page's global.
#pragma once

#include <jsapi.h>

namespace vrel::js {

// Throws when the engine cannot define them.
void DefineJscriptLibrary(JSContext* cx, JS::HandleObject global);

}  // namespace vrel::js
