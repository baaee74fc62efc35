#include "vrel/automation/spidermonkey/default_put.h"

namespace vrel::js {

void DefineDefaultPut(JSContext*, JS::HandleObject) {}

}  // namespace vrel::js
