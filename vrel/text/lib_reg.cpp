/*
 * Dereferences a Lib's Reg only after a null check that raises.
 */
#include "vrel/text/lib_reg.h"

#include "vrel/base/error.h"
#include "vrel/frame/lib.h"

namespace vrel {

RegExp& LibReg(Lib& lib) {
  if (!lib.Reg) Raise(err::kObjectRequired);
  return *lib.Reg;
}

}  // namespace vrel
