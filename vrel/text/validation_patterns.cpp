#include "vrel/text/validation_patterns.h"

namespace vrel {

const char* NamedValidationPattern(std::string_view lower_case_name) {
  for (const ValidationPattern& p : kValidationPatterns) {
    if (p.name == lower_case_name) return p.pattern;
  }
  return nullptr;
}

}  // namespace vrel
