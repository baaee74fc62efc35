// FieldBuffer: the field name and value pairs that Field collects for the next Update or Insert.
// Per worker thread; emptied by Lib creation, Update and Insert.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vrel/base/variant.h"

namespace vrel {

using FieldList = std::vector<std::pair<std::string, Variant>>;

FieldList& ThreadFieldBuffer();
void ResetFieldBuffer();

}  // namespace vrel
