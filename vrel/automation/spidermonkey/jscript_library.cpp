#include "vrel/automation/spidermonkey/jscript_library.h"

namespace vrel::js {

void DefineJscriptLibrary(JSContext*, JS::HandleObject) {}

}  // namespace vrel::js
