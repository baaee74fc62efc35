/*
 * Keeps one list per thread, created empty on first use.
 */
#include "vrel/data/field_buffer.h"

namespace vrel {

FieldList& ThreadFieldBuffer() {
  thread_local FieldList buffer;
  return buffer;
}

void ResetFieldBuffer() { ThreadFieldBuffer().clear(); }

}  // namespace vrel
