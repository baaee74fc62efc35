#include "vrel/data/db/invoke_support.h"

#include <cctype>

#include "vrel/base/error.h"

namespace vrel {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

const Variant& RequiredArg(std::span<Variant> args, size_t i) {
  if (i >= args.size()) Raise(450, "Wrong number of arguments or invalid property assignment");
  return args[i];
}

}  // namespace vrel
