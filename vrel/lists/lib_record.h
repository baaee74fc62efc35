// Lib_Record: a paged record list over one table (the DB property of Lib).
#pragma once

#include "vrel/base/object.h"

namespace vrel {

class Lib_Record : public Object {
 public:
  std::string TypeName() const override { return "Lib_Record"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;
};

}  // namespace vrel
