// The settings of the load site (bench/site/inc/config.asp) as a page written in C++ assigns them.
#pragma once

#include "vrel/frame/lib.h"

namespace vrel::bench {

void AssignLoadSiteSettings(Lib& lib);

}  // namespace vrel::bench
