// The `Reg` object of a Lib for the members that run their patterns on it.
#pragma once

#include "vrel/base/regex.h"

namespace vrel {

class Lib;

// lib.Reg; "Object required" after Term has released it (or a script assigned Nothing).
RegExp& LibReg(Lib& lib);

}  // namespace vrel
