// Lib_Fck: embedding of the rich-text editor (the Fck property of Lib).
#pragma once

#include "vrel/base/object.h"

namespace vrel {

class Lib_Fck : public Object {
 public:
  std::string TypeName() const override { return "Lib_Fck"; }

  // Takes the editor's defaults; reads the Src setting as it stands on the thread.
  void Init();
};

}  // namespace vrel
