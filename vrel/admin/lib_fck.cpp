#include "vrel/admin/lib_fck.h"

namespace vrel {

void Lib_Fck::Init() {}

}  // namespace vrel
