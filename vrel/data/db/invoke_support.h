// Helpers for the Invoke members of the database objects: member names compared without regard to
// case, and optional arguments, where a missing argument and an Empty one both take the default.
#pragma once

#include <span>
#include <string_view>

#include "vrel/base/variant.h"

namespace vrel {

bool SameName(std::string_view a, std::string_view b);

inline bool HasArg(std::span<Variant> args, size_t i) { return i < args.size() && !args[i].IsEmpty(); }
inline Variant ArgOr(std::span<Variant> args, size_t i, Variant fallback) {
  return HasArg(args, i) ? args[i] : std::move(fallback);
}
// The argument, or error 450 (wrong number of arguments) when it is missing.
const Variant& RequiredArg(std::span<Variant> args, size_t i);

}  // namespace vrel
