// Lib_Record1: a paged record list with filters, ordering and row-fetch strategies (the DB1
// property of Lib).
#pragma once

#include "vrel/base/object.h"

namespace vrel {

class Lib_Record1 : public Object {
 public:
  std::string TypeName() const override { return "Lib_Record1"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;
};

}  // namespace vrel
