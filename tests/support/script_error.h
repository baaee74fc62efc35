// The number of the ScriptError a call raises, or 0 when it raises none: for tables of error cases.
#pragma once

#include <functional>

#include "vrel/base/error.h"

namespace vrel::testing {

inline int ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ScriptError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace vrel::testing
