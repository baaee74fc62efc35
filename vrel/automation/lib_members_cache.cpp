// Lib's members of the application cache.
#include "vrel/automation/lib_table.h"
#include "vrel/frame/lib.h"
#include "vrel/text/cache.h"

namespace vrel {

void AddLibMembersCache(LibMembers& m) {
  m.Method("Cache", {Arg("vName"), Arg("vVal", kCacheReadMarker)},
           [](Lib& lib, Args a) { return lib.Cache(a[0], a[1]); });
  m.Procedure("ClsCache", {}, [](Lib& lib, Args) { lib.ClsCache(); });
  m.Method("CacheExist", {Arg("vName"), Arg("vTime", int16_t{-1})},
           [](Lib& lib, Args a) { return Variant(lib.CacheExist(a[0], a[1])); });
}

}  // namespace vrel
