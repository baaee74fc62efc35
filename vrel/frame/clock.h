// The clock of ScriptStart and RunTime: seconds since local midnight, single precision, as the
// classic Timer gives it.
#pragma once

namespace vrel {

float SecondsSinceMidnight();

}  // namespace vrel
