#include "vrel/base/object.h"

#include "vrel/base/error.h"
#include "vrel/base/variant.h"

namespace vrel {

Variant Object::Invoke(std::string_view, CallKind, std::span<Variant>) { Raise(err::kNoSuchMember); }

}  // namespace vrel
