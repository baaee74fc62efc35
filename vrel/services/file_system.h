// The file-system object of a Lib (its Fso property): existence tests, folders, files.
#pragma once

#include "vrel/base/object.h"

namespace vrel {

class FileSystemObject : public Object {
 public:
  std::string TypeName() const override { return "FileSystemObject"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;
};

}  // namespace vrel
